#include "cli/keyboard_session.h"

#include "device/interface_match.h"
#include "model/default_key_block.h"

namespace tarnix {
namespace {

// Reads the default key block and the macro capacity; false when the default block could not
// be read and the built-in one stands in for it.
bool ReadArrivalState(DeviceLink& link) {
    DeviceState& state = link.State();
    state.SetDefaultKeyBlockStart(BuiltInDefaultKeyBlock());
    KeyBlock block{};
    const std::span<std::uint8_t> wanted(block.data(), state.keyBlockLength);
    const bool defaultBlockRead = link.DevReadDefaultKeyBlock(wanted) == kDevOk;
    if (defaultBlockRead) state.SetDefaultKeyBlockStart(wanted);
    StatusBlock status{};
    if (link.DevReadStatus(status) == kDevOk)
        state.macroCapacity = status[StatusFields::kMacroCapacityUnits] * 128u;
    return defaultBlockRead;
}

}  // namespace

std::optional<KeyboardConnection> ConnectKeyboard(DeviceLink& link) {
    HidDevice& device = link.CommandDevice();
    if (!device.Enumerate()) return std::nullopt;
    std::optional<std::string> found;
    while (const auto path = device.NextPath()) {
        if (!OpenKeyboardInterface(device, *path, KeyboardInterface::Command)) continue;
        const KeyboardVariant variant = VariantOf(device.Attributes().productId);
        link.State().keyCount = variant.keyCount;
        link.State().keyBlockLength = variant.keyBlockLength;
        link.State().devicePresent = true;
        found = *path;
        break;
    }
    device.FreePathList();
    if (!found) return std::nullopt;
    return KeyboardConnection{*found, ReadArrivalState(link)};
}

}  // namespace tarnix
