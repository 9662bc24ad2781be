/*
 * Translates between KeyCodes and virtual keys, device usages, picker positions and display names,
 * mostly through the key table. A code leads straight to its slot, while the way back from a
 * device code or picker position is a linear search in which the first matching slot wins. Nothing
 * is remembered between calls, and a lookup that finds nothing gives 0, an empty string or
 * nullopt.
 */
#include "model/key_conversions.h"

#include <algorithm>
#include <array>

#include "model/key_table.h"
#include "platform/text_encoding.h"
#include "ui/text/text_format.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

// These are whole KeyCodes with the 0x100 of the E0 range: 288 is make code 0x20 plus 0x100, so
// plain 32 is no media key.
constexpr std::array<KeyCode, 18> kMediaKeys = {288, 304, 302, 292, 290, 281, 272, 365, 306,
                                                359, 360, 362, 361, 358, 357, 363, 289, 364};
constexpr std::array<KeyCode, 4> kReleaseOnlyKeys = {84, 113, 114, 311};

constexpr KeyCode kRightShiftScanCode = 0x36;

// The first slot whose picker position is `position`, 0 when none.
int SlotAtPickerPosition(int position) {
    if (position < 0) return 0;
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        if (KeySlotAt(slot).pickerPosition == position) return slot;
    }
    // Slot 0 doubles as the miss value, so callers take a result of 0 as no key.
    return 0;
}

// The device code a usage stands for, 0 when it stands for none.
std::uint16_t DeviceCodeOfUsage(DeviceUsage usage) {
    switch (usage.kind) {
        case DeviceUsageKind::Keyboard:
            return usage.code;
        case DeviceUsageKind::SystemControl:
            return usage.code >= 0x81 && usage.code <= 0x83 ? usage.code : 0;
        case DeviceUsageKind::Consumer: {
            // Usage 0 means "unassigned" and never matches one of the table's empty places.
            if (usage.code == 0) return 0;
            const auto& table = ConsumerUsageTable();
            for (std::size_t place = 0; place < table.size(); ++place) {
                if (table[place].usage == usage.code) return kFirstConsumerDeviceCode + place;
            }
            return 0;
        }
        case DeviceUsageKind::None:
        case DeviceUsageKind::Mouse:
            break;
    }
    return 0;
}

}  // namespace

KeyCode KeyCodeFromVirtualKey(std::uint8_t virtualKey, std::uint32_t keystrokeFlags) {
    const int vkSlot = VirtualKeySlot(virtualKey);
    const KeyCode fromVirtualKey = KeyCodeOfIndex(vkSlot);
    // Nine bits are kept, so the extended flag lands on 0x100: scan code 0x1D with bit 24 set
    // gives 0x11D, 285, the right Ctrl.
    const auto scanCode = static_cast<KeyCode>((keystrokeFlags >> 16) & 0x1FF);

    if (scanCode == kRightShiftScanCode) return scanCode;
    if (virtualKey == kNoVirtualKey) return scanCode;
    // An extended flag without a scan code gives 0x100, which counts as missing too.
    if ((scanCode & 0xFF) == 0) return fromVirtualKey;
    const KeySlot& scanSlot = KeySlotOf(scanCode);
    if (scanSlot.mainVirtualKey == virtualKey || scanSlot.altVirtualKey == virtualKey)
        return scanCode;
    // Only the low byte is compared, so an extended twin keeps its own code: with vkSlot 28, scan
    // code 0x11C is returned as 0x11C, not as 28.
    if ((scanCode & 0xFF) == vkSlot) return scanCode;
    return fromVirtualKey;
}

DeviceUsage DeviceUsageOf(KeyCode code) {
    const std::uint8_t device = KeySlotOf(code).deviceCode;
    if (device == 0 || device == 0xFF) return {};
    if (device >= 0x81 && device <= 0x83) return {DeviceUsageKind::SystemControl, device};
    if (device >= 0xF1 && device <= 0xF8) return {DeviceUsageKind::Mouse, device};
    return {DeviceUsageKind::Keyboard, device};
}

KeyCode KeyCodeFromDeviceUsage(DeviceUsage usage) {
    const std::uint16_t device = DeviceCodeOfUsage(usage);
    // Zero would match the first slot that has no device code, and a value above 0xFF is no device
    // code.
    if (device == 0 || device > 0xFF) return kNoKey;
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        if (KeySlotAt(slot).deviceCode == device) return KeyCodeOfIndex(slot);
    }
    return kNoKey;
}

std::string KeyNameOf(const TextLookup& texts, KeyCode code, std::size_t capacity) {
    // Leaving here keeps `capacity - 1` below from wrapping round to the largest size_t.
    if (capacity == 0) return {};
    const std::string_view languageKey = KeySlotOf(code).languageKey;
    std::string name = languageKey.empty() ? std::string() : texts.Text(languageKey);
    if (name.empty()) name = FormatWithNumber(texts.Text("UNKNOWN_KEY"), code);
    return std::string(Utf8Prefix(name, capacity - 1));
}

std::string RecordKeyNameOf(const TextLookup& texts, int recordIndex) {
    // Record 256 becomes G1 and record 273 becomes G18.
    if (recordIndex >= kKeySlotCount) return "G" + std::to_string(recordIndex - kKeySlotCount + 1);
    return KeyNameOf(texts, KeyCodeOfIndex(recordIndex));
}

std::optional<int> PickerPositionOf(KeyCode code) {
    const int position = KeySlotOf(code).pickerPosition;
    if (position == kNoPickerPosition) return std::nullopt;
    return position;
}

KeyCode KeyCodeAtPickerPosition(int position) {
    const int slot = SlotAtPickerPosition(position);
    return slot == 0 ? kNoKey : KeyCodeOfIndex(slot);
}

std::string PickerNameAt(const TextLookup& texts, int position) {
    const int slot = SlotAtPickerPosition(position);
    // After a miss this reads slot 0, which exists, and the test below discards its name.
    const std::string_view languageKey = KeySlotAt(slot).languageKey;
    return slot == 0 || languageKey.empty() ? std::string() : texts.Text(languageKey);
}

bool IsMediaKey(KeyCode code) {
    return std::find(kMediaKeys.begin(), kMediaKeys.end(), code) != kMediaKeys.end();
}

bool IsReleaseOnlyKey(KeyCode code) {
    return std::find(kReleaseOnlyKeys.begin(), kReleaseOnlyKeys.end(), code) !=
           kReleaseOnlyKeys.end();
}

}  // namespace tarnix
