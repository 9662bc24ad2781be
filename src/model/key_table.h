// The constant key tables: what every KeyCode's slot holds (virtual keys, key picker place,
// device code, name), the consumer usages of the media keys, and the slot that each Windows
// virtual key stands for.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/key_code.h"

namespace tarnix {

inline constexpr std::uint8_t kNoVirtualKey = 0xFF;
inline constexpr int kNoPickerPosition = -1;

struct KeySlot {
    std::uint8_t mainVirtualKey = kNoVirtualKey;  // US layout; NumLock-on code for the numpad
    std::uint8_t altVirtualKey = kNoVirtualKey;   // NumLock-off code for numpad digits and '.'
    std::int16_t pickerPosition = kNoPickerPosition;
    std::uint8_t deviceCode = 0;   // HID keyboard usage, or the keyboard's own code for the rest
    std::string_view languageKey;  // key of the name in the language files' TEXT section
};

struct ConsumerUsage {
    std::uint16_t usage = 0;  // HID consumer page usage; 0 marks an empty place
    KeyCode keyCode = kNoKey;
    std::string_view languageKey;
};

// Device codes 0xC0-0xDF; place = device code - 0xC0.
inline constexpr std::uint8_t kFirstConsumerDeviceCode = 0xC0;
inline constexpr int kConsumerUsagePlaces = 32;

// The slot of a KeyCode; KeyCodes without a slot (the G-keys) give an empty slot.
const KeySlot& KeySlotOf(KeyCode code);
// The slot at a table index 0-255 (an empty slot outside that range).
const KeySlot& KeySlotAt(int slot);

const std::array<ConsumerUsage, kConsumerUsagePlaces>& ConsumerUsageTable();

// The slot index (0 = none) that a virtual key stands for.
int VirtualKeySlot(std::uint8_t virtualKey);

}  // namespace tarnix
