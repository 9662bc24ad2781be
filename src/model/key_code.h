// KeyCode: the program's 16-bit name for every key, mouse button and special function that can
// be assigned, recorded or shown.
//   0x000-0x07F  a key whose scan-code-set-1 make code is that value (Esc = 1, A = 30)
//   0x100-0x17F  a key with an E0-prefixed make code, plus 0x100 (right Ctrl = 285)
//                Pause is 69 and Num Lock 325, as the operating system numbers them.
//   pseudo-keys in the E0 range for the mouse, the wheel and special functions (353-382)
//   0x200-0x211  the G-keys 1 to 18
//   0            no key
#pragma once

#include <cstdint>

namespace tarnix {

using KeyCode = std::uint16_t;

inline constexpr KeyCode kNoKey = 0;
inline constexpr KeyCode kFirstGKey = 512;  // G-key n is 511 + n
inline constexpr int kGKeyCount = 18;
inline constexpr int kKeySlotCount = 256;      // slots of the key table
inline constexpr int kLayerRecordCount = 512;  // records of one layer of the assignment table

inline constexpr KeyCode GKeyCode(int n) {
    return static_cast<KeyCode>(kFirstGKey - 1 + n);
}

// The record index of a key within one layer: below 0x100 the code itself, 0x100-0x1FF folded
// onto 128-255 ((code - 0x80) modulo 256), and code - 0x100 for the G-keys (256-273).
inline constexpr int KeyIndexOf(KeyCode code) {
    if (code < 0x100) return code;
    if (code < 0x200) return (code - 0x80) % 256;
    return code - 0x100;
}

// The KeyCode of a key table slot: slots below 128 are their own code, 128-255 take 0x100-0x17F.
inline constexpr KeyCode KeyCodeOfIndex(int slot) {
    return static_cast<KeyCode>(slot < 128 ? slot : slot + 0x80);
}

}  // namespace tarnix
