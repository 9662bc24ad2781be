/*
 * Decides which hidraw nodes belong to the keyboard and which of its two interfaces each one is,
 * then opens the wanted one. Vendor and product come from sysfs, the interface from the
 * descriptor's usage page and usage, matched against IdentityOf. OpenKeyboardInterface runs these
 * checks around HidDevice::Open. When Open fails, OpenWasDenied combines the saved errno with the
 * sysfs records to tell missing permission from other causes, and the first such case prints a
 * hint.
 */
#include "device/interface_match.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "device/device_state.h"
#include "device/udev_records.h"
#include "platform/paths.h"

namespace tarnix {
namespace {

struct InterfaceIdentity {
    std::uint16_t usagePage;
    std::uint16_t usage;
    HidOpenOptions options;
};

// Serves both matching and opening: the command interface is opened for reading and writing, the
// event interface for reading only.
InterfaceIdentity IdentityOf(KeyboardInterface which) {
    if (which == KeyboardInterface::Command) return {0xFF1C, 0x92, {true, true, true, false}};
    return {0x0C, 0x01, {true, false, true, false}};
}

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

void ReportMissingPermission(const std::string& path) {
    // One message per process: searches repeat, so later refusals stay silent, whichever path they
    // concern.
    static std::once_flag reported;
    std::call_once(reported, [&] {
        const std::string root = UdevRootFromEnvironment();
        const std::string fix =
            UdevAccessFix(InstallationOf(AppPaths::FromExecutable(ExecutablePath())),
                          !InstalledUdevRules(root).empty() && UdevHelperInstalled(root));
        std::fprintf(stderr,
                     "tarnix: no permission to open %s, a node of the keyboard. Fix: %s; "
                     "tarnixctl doctor checks the rest\n",
                     path.c_str(), fix.c_str());
    });
}

}  // namespace

std::optional<KeyboardInterface> InterfaceOfCollection(std::uint16_t usagePage,
                                                       std::uint16_t usage) {
    for (KeyboardInterface which : {KeyboardInterface::Command, KeyboardInterface::Event}) {
        const InterfaceIdentity identity = IdentityOf(which);
        if (identity.usagePage == usagePage && identity.usage == usage) return which;
    }
    return std::nullopt;
}

bool IsKeyboardProduct(std::uint16_t productId) {
    return productId == kProductFull || productId == kProductCompact;
}

HidOpenOptions OpenOptionsOf(KeyboardInterface which) {
    return IdentityOf(which).options;
}

// Works from sysfs alone, so it can name the interface of a node that may not be opened.
std::optional<KeyboardInterface> RecordedKeyboardInterface(const HidDevice& device,
                                                           const std::string& path) {
    const std::optional<HidAttributes> recorded = device.SysfsAttributes(path);
    if (!recorded || recorded->vendorId != kVendorId || !IsKeyboardProduct(recorded->productId))
        return std::nullopt;
    const std::optional<ReportDescriptor> descriptor = device.SysfsDescriptor(path);
    if (!descriptor) return std::nullopt;
    return InterfaceOfCollection(descriptor->usagePage, descriptor->usage);
}

bool OpenWasDenied(const HidDevice& device, const std::string& path, KeyboardInterface which) {
    // The device keeps the error of the node it opened last: another node's says nothing here.
    return device.Path() == path && IsPermissionError(device.LastOpenError()) &&
           RecordedKeyboardInterface(device, path) == which;
}

bool OpenKeyboardInterface(HidDevice& device, const std::string& path, KeyboardInterface which) {
    // Foreign devices are turned away by their sysfs record before Open, which would close the
    // device's current node.
    const std::optional<HidAttributes> recorded = device.SysfsAttributes(path);
    if (!recorded || recorded->vendorId != kVendorId || !IsKeyboardProduct(recorded->productId))
        return false;
    const InterfaceIdentity wanted = IdentityOf(which);
    if (!device.Open(path, wanted.options)) {
        if (OpenWasDenied(device, path, which)) ReportMissingPermission(path);
        return false;
    }
    // Checked again on what Open loaded, since the node number may have passed to another device
    // meanwhile. The usage is compared here for the first time.
    const HidAttributes& attributes = device.Attributes();
    const HidCapabilities& capabilities = device.Capabilities();
    if (attributes.vendorId == kVendorId && IsKeyboardProduct(attributes.productId) &&
        InterfaceOfCollection(capabilities.usagePage, capabilities.usage) == which) {
        return true;
    }
    // The keyboard's other interface also ends here and must not stay open.
    device.Close();
    return false;
}

}  // namespace tarnix
