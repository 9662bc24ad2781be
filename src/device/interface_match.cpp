#include "device/interface_match.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "device/device_state.h"

namespace tarnix {
namespace {

struct InterfaceIdentity {
    std::uint16_t usagePage;
    std::uint16_t usage;
    HidOpenOptions options;
};

InterfaceIdentity IdentityOf(KeyboardInterface which) {
    if (which == KeyboardInterface::Command) return {0xFF1C, 0x92, {true, true, true, false}};
    return {0x0C, 0x01, {true, false, true, false}};
}

void ReportMissingPermission(const std::string& path) {
    static std::once_flag reported;
    std::call_once(reported, [&] {
        std::fprintf(
            stderr,
            "tarnix: no permission to open %s, a node of the keyboard. Install the udev rule "
            "that grants the logged-in user access:\n"
            "  SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"320f\", TAG+=\"uaccess\"\n"
            "as /etc/udev/rules.d/70-tarnix.rules, then run: sudo udevadm control --reload "
            "&& sudo udevadm trigger\n",
            path.c_str());
    });
}

}  // namespace

bool IsKeyboardProduct(std::uint16_t productId) {
    return productId == kProductFull || productId == kProductCompact;
}

bool OpenKeyboardInterface(HidDevice& device, const std::string& path, KeyboardInterface which) {
    const std::optional<HidAttributes> recorded = device.SysfsAttributes(path);
    if (!recorded || recorded->vendorId != kVendorId || !IsKeyboardProduct(recorded->productId))
        return false;
    const InterfaceIdentity wanted = IdentityOf(which);
    if (!device.Open(path, wanted.options)) {
        if (device.LastOpenError() == EACCES || device.LastOpenError() == EPERM)
            ReportMissingPermission(path);
        return false;
    }
    const HidAttributes& attributes = device.Attributes();
    const HidCapabilities& capabilities = device.Capabilities();
    if (attributes.vendorId == kVendorId && IsKeyboardProduct(attributes.productId) &&
        capabilities.usagePage == wanted.usagePage && capabilities.usage == wanted.usage) {
        return true;
    }
    device.Close();
    return false;
}

}  // namespace tarnix
