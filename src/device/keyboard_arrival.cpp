/*
 * Turns a hidraw node into a usable connection in the link's state. ConnectKeyboard has
 * OpenKeyboard try the enumerated nodes until one opens as the command interface, then installs
 * the fallback block and lets ReadArrivalState write over it. The variant is recorded on opening
 * because its key-block length sizes the read that follows.
 */
#include "device/keyboard_arrival.h"

#include "device/interface_match.h"

namespace tarnix {

void RecordArrivedKeyboard(DeviceState& state, std::uint16_t productId) {
    const KeyboardVariant variant = VariantOf(productId);
    state.keyCount = variant.keyCount;
    state.keyBlockLength = variant.keyBlockLength;
    state.productId = productId;
    // Another keyboard may repeat less of its requests than the last one: learnt afresh.
    state.replyEcho = ReplyEcho::Unknown;
    state.devicePresent = true;
}

bool OpenArrivedKeyboard(DeviceLink& link, const std::string& path) {
    HidDevice& device = link.CommandDevice();
    if (!OpenKeyboardInterface(device, path, KeyboardInterface::Command)) return false;
    RecordArrivedKeyboard(link.StateWriter(), device.Attributes().productId);
    return true;
}

bool ReadArrivalState(DeviceLink& link) {
    DeviceState& state = link.StateWriter();
    KeyBlock block{};
    // The length comes from the variant recorded on opening, so RecordArrivedKeyboard must have
    // run for this keyboard first.
    const std::span<std::uint8_t> wanted(block.data(), state.keyBlockLength);
    const bool defaultBlockRead = link.DevReadDefaultKeyBlock(wanted) == kDevOk;
    if (defaultBlockRead) state.SetDefaultKeyBlockStart(wanted);
    StatusBlock status{};
    // A unit is 128, so a status value of 16 gives 2048. A failed read keeps the earlier capacity
    // and does not affect the result.
    if (link.DevReadStatus(status) == kDevOk)
        state.macroCapacity = status[StatusFields::kMacroCapacityUnits] * 128u;
    return defaultBlockRead;
}

std::optional<std::string> OpenKeyboard(DeviceLink& link) {
    HidDevice& device = link.CommandDevice();
    if (!device.Enumerate()) return std::nullopt;
    std::optional<std::string> found;
    while (const auto path = device.NextPath()) {
        if (!OpenArrivedKeyboard(link, *path)) continue;
        found = *path;
        break;
    }
    // Reached with or without a match; `found` holds its own copy of the path.
    device.FreePathList();
    return found;
}

std::optional<KeyboardConnection> ConnectKeyboard(
    DeviceLink& link, std::span<const std::uint8_t> fallbackDefaultBlock) {
    const std::optional<std::string> found = OpenKeyboard(link);
    if (!found) return std::nullopt;
    link.StateWriter().SetDefaultKeyBlockStart(fallbackDefaultBlock);
    return KeyboardConnection{*found, ReadArrivalState(link)};
}

}  // namespace tarnix
