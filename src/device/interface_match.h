// Finding the keyboard's interfaces among the hidraw nodes: vendor and product from the node's
// sysfs record first (without opening it), then the opened interface's identity and top-level
// collection.
#pragma once

#include <optional>
#include <string>

#include "device/hid_device.h"

namespace tarnix {

enum class KeyboardInterface {
    Command,  // vendor page 0xFF1C, usage 0x92; opened for reading and writing
    Event,    // consumer control, page 0x0C, usage 0x01; opened for reading
};

// True when the product id is one of the keyboard's.
bool IsKeyboardProduct(std::uint16_t productId);

// Which of the program's interfaces a top-level collection is; nothing for every other one (the
// keystrokes' interface among them).
std::optional<KeyboardInterface> InterfaceOfCollection(std::uint16_t usagePage,
                                                       std::uint16_t usage);

// How the program opens an interface: the command interface for reading and writing, the event
// interface for reading; never blocking.
HidOpenOptions OpenOptionsOf(KeyboardInterface which);

// Which of the program's interfaces a node is by its sysfs records alone (identity and report
// descriptor), without opening it; nothing for another device's node, for the keystrokes'
// interface, and when the records cannot be read.
std::optional<KeyboardInterface> RecordedKeyboardInterface(const HidDevice& device,
                                                           const std::string& path);

// Opens `path` on `device` and keeps it open when it is the wanted interface of the keyboard;
// otherwise leaves the device closed. The wanted interface of the keyboard that may not be
// opened is reported once per run on standard error, with the way to grant access.
bool OpenKeyboardInterface(HidDevice& device, const std::string& path, KeyboardInterface which);

// True when the last OpenKeyboardInterface of `path` on `device` failed for want of permission,
// and the node's records show it to be the wanted interface: the keyboard is there, but this
// user may not use it (the keystrokes' interface, root's by design, never counts).
bool OpenWasDenied(const HidDevice& device, const std::string& path, KeyboardInterface which);

}  // namespace tarnix
