// Linux key events in the vocabulary of the key capture and the macro recorder. A Qt key event's
// native scan code is the X/xkb keycode, which is the Linux input (evdev) key code plus 8; this
// maps the evdev code to the Windows virtual key and keystroke flags that KeyCodeFromVirtualKey
// takes, so that one function decides which key was pressed.
#pragma once

#include <cstdint>
#include <optional>

namespace tarnix {

struct WindowsKeystroke {
    std::uint8_t virtualKey = 0;
    std::uint32_t flags = 0;  // scan code in bits 16-23, extended flag in bit 24
};

// The keystroke a Windows keyboard hook would see for this key; nothing for keys that the key
// tables do not know.
std::optional<WindowsKeystroke> KeystrokeFromEvdev(std::uint16_t evdevCode);

}  // namespace tarnix
