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

// Opens `path` on `device` and keeps it open when it is the wanted interface of the keyboard;
// otherwise leaves the device closed. A node of the keyboard that may not be opened is reported
// once per run on standard error, with the way to grant access.
bool OpenKeyboardInterface(HidDevice& device, const std::string& path, KeyboardInterface which);

}  // namespace tarnix
