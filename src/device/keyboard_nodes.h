// The keyboard's hidraw nodes as the kernel's records show them, without opening any: which
// interface each is, and its device number (what udev's database is keyed by).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/hid_device.h"

namespace tarnix {

enum class NodeRole {
    Command,     // opened by the program for reading and writing
    Event,       // opened by the program for reading
    Keystrokes,  // any other interface of the keyboard: the program never opens it
};

struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;
};

struct KeyboardNode {
    std::string path;  // the node under the device root
    std::string name;  // "hidrawN"
    std::uint16_t productId = 0;
    NodeRole role = NodeRole::Keystrokes;
    std::optional<DeviceNumber> number;  // nothing when the record cannot be read
};

// "command", "event" or "keystrokes".
std::string_view RoleName(NodeRole role);

// The contents of a node's sysfs "dev" record: "MAJOR:MINOR" and a line end.
std::optional<DeviceNumber> ParseDeviceNumber(std::string_view record);

// Every hidraw node of a keyboard of our vendor and products, in node-number order; nothing when
// the hidraw nodes cannot be listed at all.
std::optional<std::vector<KeyboardNode>> FindKeyboardNodes(const HidRoots& roots);

}  // namespace tarnix
