#include "cli/keyboard_session.h"

#include "device/interface_match.h"

namespace tarnix {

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
    return found;
}

}  // namespace tarnix
