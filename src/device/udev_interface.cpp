/*
 * Turns a hidraw node's report descriptor into a single property line for udev. The path variant
 * reads the bytes and hands them to the span variant, which parses and classifies them; a failed
 * read takes the same route with an empty span.
 */
#include "device/udev_interface.h"

#include "device/interface_match.h"
#include "device/report_descriptor.h"
#include "platform/file_io.h"

namespace tarnix {

std::string UdevInterfaceProperties(std::span<const std::uint8_t> descriptor) {
    // A failed parse, a collection that matches no interface and one that matches a different
    // interface all keep this default.
    std::string role = "other";
    if (const std::optional<ReportDescriptor> parsed = ParseReportDescriptor(descriptor)) {
        const std::optional<KeyboardInterface> which =
            InterfaceOfCollection(parsed->usagePage, parsed->usage);
        if (which == KeyboardInterface::Command) role = "command";
        if (which == KeyboardInterface::Event) role = "event";
    }
    return "TARNIX_INTERFACE=" + role + "\n";
}

std::string UdevInterfacePropertiesOfNode(const std::string& sysfsPath) {
    // The node's folder links to its HID device, which holds the descriptor.
    const FileRead read =
        ReadFileBounded(sysfsPath + "/device/report_descriptor", kMaxDescriptorBytes);
    if (read.status != FileRead::Status::Ok) return UdevInterfaceProperties({});
    // The span only borrows the bytes held by `read`, which stays alive until the call has built
    // its string.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
    return UdevInterfaceProperties({bytes, read.bytes.size()});
}

}  // namespace tarnix
