// Conversions between KeyCodes and the other vocabularies: Windows virtual keys with keystroke
// flags (key capture, macro recording), the keyboard's device codes (key maps, macros), the key
// picker of the macro editor, and display names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/key_code.h"

namespace tarnix {

class TextLookup;

enum class DeviceUsageKind : std::uint8_t {
    None = 0,
    SystemControl = 1,  // codes 0x81-0x83
    Mouse = 2,          // codes 0xF1-0xF8
    Keyboard = 7,       // every other device code, media and function codes included
    Consumer = 12,      // a consumer page usage; only KeyCodeFromDeviceUsage accepts it
};

struct DeviceUsage {
    DeviceUsageKind kind = DeviceUsageKind::None;
    std::uint16_t code = 0;
    bool operator==(const DeviceUsage&) const = default;
};

// Keystroke flags as a keyboard hook receives them: scan code in bits 16-23, the extended-key
// flag in bit 24.
inline constexpr std::uint32_t KeystrokeFlags(std::uint8_t scanCode, bool extended) {
    return (static_cast<std::uint32_t>(scanCode) << 16) | (extended ? 1u << 24 : 0u);
}

// The key a keystroke stands for: the scan code wins whenever it agrees with the virtual key
// (which keeps left and right modifiers and the numpad apart); the virtual key decides when the
// scan code is missing or belongs to another key. 0 when neither names a key.
KeyCode KeyCodeFromVirtualKey(std::uint8_t virtualKey, std::uint32_t keystrokeFlags);

DeviceUsage DeviceUsageOf(KeyCode code);
// The first key, in slot order, with the usage's device code; 0 when none.
KeyCode KeyCodeFromDeviceUsage(DeviceUsage usage);

// The key's display name in the current language; for a key without a name the "UNKNOWN_KEY"
// text with the code's number. Cut to `capacity` - 1 characters, as a buffer of that capacity
// would hold it.
std::string KeyNameOf(const TextLookup& texts, KeyCode code, std::size_t capacity = 260);
// The name of the key whose record lies at `recordIndex` of a layer: the key's display name, or
// "G" with the G-key's number for records 256 and up (the G-keys' names are not translated).
std::string RecordKeyNameOf(const TextLookup& texts, int recordIndex);

// Place in the macro editor's key picker (positions 0-105 are offered, 107-111 exist).
std::optional<int> PickerPositionOf(KeyCode code);
KeyCode KeyCodeAtPickerPosition(int position);
// The name of the key at a picker position, empty when there is none.
std::string PickerNameAt(const TextLookup& texts, int position);
inline constexpr int kOfferedPickerPositions = 106;

bool IsMediaKey(KeyCode code);
// Keys that the system reports only on release; the recorder adds their press.
bool IsReleaseOnlyKey(KeyCode code);

}  // namespace tarnix
