#include "cli/keyboard_session.h"

#include "device/interface_match.h"
#include "model/default_key_block.h"

namespace tarnix {
namespace {

void ReadArrivalState(DeviceLink& link) {
    DeviceState& state = link.State();
    state.SetDefaultKeyBlockStart(BuiltInDefaultKeyBlock());
    KeyBlock block{};
    const std::span<std::uint8_t> wanted(block.data(), state.keyBlockLength);
    if (link.DevReadDefaultKeyBlock(wanted) == kDevOk) state.SetDefaultKeyBlockStart(wanted);
    StatusBlock status{};
    if (link.DevReadStatus(status) == kDevOk)
        state.macroCapacity = status[StatusFields::kMacroCapacityUnits] * 128u;
}

}  // namespace

std::optional<std::string> ConnectKeyboard(DeviceLink& link) {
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
    if (found) ReadArrivalState(link);
    return found;
}

}  // namespace tarnix
