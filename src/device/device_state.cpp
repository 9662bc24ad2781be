/*
 * Maps a product id to its key layout sizes and gives other threads copies of the shared state:
 * the atomics one by one, the default key block under its mutex.
 */
#include "device/device_state.h"

#include <algorithm>

namespace tarnix {

KeyboardVariant VariantOf(std::uint16_t productId) {
    return productId == kProductCompact ? KeyboardVariant{126, 378} : KeyboardVariant{128, 512};
}

DeviceSnapshot DeviceState::Snapshot() const {
    return {.present = devicePresent,
            .firstConnectionHandled = firstConnectionHandled,
            .activeProfile = activeProfile,
            .productId = productId,
            .macroCapacity = macroCapacity,
            .keyCount = keyCount,
            .keyBlockLength = keyBlockLength,
            .accessDenied = accessDenied};
}

KeyBlock DeviceState::DefaultKeyBlock() const {
    std::lock_guard lock(defaultBlockMutex_);
    return defaultKeyBlock_;
}

void DeviceState::SetDefaultKeyBlockStart(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(defaultBlockMutex_);
    // The shorter length wins: 378 bytes replace the first 378 and leave the last 134 untouched;
    // beyond 512 nothing is copied.
    std::copy_n(bytes.begin(), std::min(bytes.size(), defaultKeyBlock_.size()),
                defaultKeyBlock_.begin());
}

}  // namespace tarnix
