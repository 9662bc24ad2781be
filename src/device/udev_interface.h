// What udev learns about one of the keyboard's hidraw nodes before it grants the logged-in user
// access: which interface the node's report descriptor describes. udev cannot read a report
// descriptor itself, so a small installed program does and prints udev properties; the rule
// then grants the command and event interfaces only, never the one that carries keystrokes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarnix {

// "TARNIX_INTERFACE=command\n", "TARNIX_INTERFACE=event\n", or "TARNIX_INTERFACE=other\n" for a
// descriptor of any other interface or one that does not parse.
std::string UdevInterfaceProperties(std::span<const std::uint8_t> descriptor);

// The properties of a hidraw node given by its sysfs path (udev's %S%p), from its report
// descriptor; "other" when the descriptor cannot be read.
std::string UdevInterfacePropertiesOfNode(const std::string& sysfsPath);

}  // namespace tarnix
