// What is read from the keyboard when it arrives: its command interface, its default key block
// and its macro capacity. The connection monitor does this on every arrival; a command-line
// session does it once, without the monitor's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "device/device_link.h"

namespace tarnix {

// Records that the keyboard with `productId` is present, with its variant's key count and
// key-block length; what its replies repeat is not known yet.
void RecordArrivedKeyboard(DeviceState& state, std::uint16_t productId);

// Opens the command interface at `path` and records the keyboard's variant and presence in the
// link's state; false when the node is not the keyboard's command interface. The caller holds
// DeviceLock where other threads use the link.
bool OpenArrivedKeyboard(DeviceLink& link, const std::string& path);

// Reads the keyboard's default key block into the link's state and its macro capacity. When the
// default block cannot be read the one already in the state stays (the caller installs the
// built-in one beforehand); returns whether it was read.
bool ReadArrivalState(DeviceLink& link);

struct KeyboardConnection {
    std::string node;               // the command interface's node
    bool defaultBlockRead = false;  // false: `fallbackDefaultBlock` stands in for it
};

// Opens the keyboard's command interface on `link`; its node, or nothing when no keyboard is
// connected. ReadArrivalState follows (ConnectKeyboard does both).
std::optional<std::string> OpenKeyboard(DeviceLink& link);

// Opens the keyboard's command interface on `link`, installs `fallbackDefaultBlock` and reads
// the arrival state over it; nothing when no keyboard is connected.
std::optional<KeyboardConnection> ConnectKeyboard(
    DeviceLink& link, std::span<const std::uint8_t> fallbackDefaultBlock);

}  // namespace tarnix
