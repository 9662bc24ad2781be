// A short session with the keyboard for a command-line tool: finds the command interface
// among the hidraw nodes and reads what the connection monitor reads when the keyboard arrives,
// without the monitor's thread.
#pragma once

#include <optional>
#include <string>

#include "device/device_link.h"

namespace tarnix {

struct KeyboardConnection {
    std::string node;               // the command interface's node
    bool defaultBlockRead = false;  // false: the built-in default key block stands in for it
};

// Opens the keyboard's command interface on `link` and reads its default key block (the
// built-in one stays when that fails) and its macro capacity; nothing when no keyboard is
// connected.
std::optional<KeyboardConnection> ConnectKeyboard(DeviceLink& link);

}  // namespace tarnix
