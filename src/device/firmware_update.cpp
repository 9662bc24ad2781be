#include "device/firmware_update.h"

namespace tarnix {

bool UpdateOffered(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t version) {
    return vendorId == 0x320F && productId == 0x5000 && version >= 1 &&
           version <= kLastVersionOffered;
}

bool KeyboardNeedsUpdate(DeviceLink& link) {
    StatusBlock status{};
    static_cast<void>(link.DevReadStatus(status));  // a failed read leaves the version 0
    const std::uint16_t version = static_cast<std::uint16_t>(
        status[StatusFields::kFirmwareVersion] | (status[StatusFields::kFirmwareVersion + 1] << 8));
    // Only the keyboard's own interface is ever opened, so its vendor is the keyboard's.
    return UpdateOffered(kVendorId, link.State().productId, version);
}

}  // namespace tarnix
