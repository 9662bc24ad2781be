// When the keyboard is offered a firmware update: product 0x5000 of vendor 0x320F with a
// firmware version from 1 to 260. The compact product (0) never is, nor an unread version (0).
#pragma once

#include <cstdint>

#include "device/device_link.h"

namespace tarnix {

inline constexpr std::uint16_t kLastVersionOffered = 260;

bool UpdateOffered(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t version);

// Reads the status block of the keyboard that arrived last and decides; an unreadable block
// counts as version 0.
bool KeyboardNeedsUpdate(DeviceLink& link);

}  // namespace tarnix
