/*
 * Builds the list of the keyboard's nodes by filtering the enumerated hidraw paths on vendor and
 * product, then adding role and device number. A node matching neither program interface keeps the
 * default Keystrokes role, and one without a readable number is still listed. Only a failed
 * enumeration gives nothing; finding no keyboard gives an empty vector.
 */
#include "device/keyboard_nodes.h"

#include <charconv>

#include "device/device_state.h"
#include "device/interface_match.h"
#include "platform/file_io.h"

namespace tarnix {
namespace {

constexpr std::size_t kMaxDeviceNumberBytes = 64;

// Accepts the text only when all of it is one decimal number: "12a", " 12" and a value too large
// for unsigned are refused.
bool ParseUnsigned(std::string_view text, unsigned& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string_view RoleName(NodeRole role) {
    switch (role) {
        case NodeRole::Command:
            return "command";
        case NodeRole::Event:
            return "event";
        case NodeRole::Keystrokes:
            break;
    }
    return "keystrokes";
}

std::optional<DeviceNumber> ParseDeviceNumber(std::string_view record) {
    // "240:3\n" loses its line end and splits into 240 and 3; "240:3:1" fails because "3:1" is not
    // a whole number.
    if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
    const std::size_t colon = record.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    DeviceNumber number;
    if (!ParseUnsigned(record.substr(0, colon), number.major) ||
        !ParseUnsigned(record.substr(colon + 1), number.minor)) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::vector<KeyboardNode>> FindKeyboardNodes(const HidRoots& roots) {
    HidDevice device(roots);
    if (!device.Enumerate()) return std::nullopt;
    std::vector<KeyboardNode> nodes;
    while (const std::optional<std::string> path = device.NextPath()) {
        const std::optional<HidAttributes> recorded = device.SysfsAttributes(*path);
        if (!recorded || recorded->vendorId != kVendorId || !IsKeyboardProduct(recorded->productId))
            continue;
        KeyboardNode node;
        node.path = *path;
        // "/dev/hidraw3" gives "hidraw3", the name sysfs uses for the folder read below.
        node.name = path->substr(path->rfind('/') + 1);
        node.productId = recorded->productId;
        const std::optional<KeyboardInterface> which = RecordedKeyboardInterface(device, *path);
        if (which)
            node.role = *which == KeyboardInterface::Command ? NodeRole::Command : NodeRole::Event;
        const FileRead record = ReadFileBounded(roots.sysfs + "/class/hidraw/" + node.name + "/dev",
                                                kMaxDeviceNumberBytes);
        if (record.status == FileRead::Status::Ok) node.number = ParseDeviceNumber(record.bytes);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

}  // namespace tarnix
