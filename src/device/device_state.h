// What the program knows about the keyboard: written by the connection monitor and the arrival
// reads (and the link's cache of the active profile and of the keyboard's reply echo), read by
// every other thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "device/command_report.h"

namespace tarnix {

inline constexpr std::uint16_t kVendorId = 0x320F;
inline constexpr std::uint16_t kProductFull = 0x5000;  // 128 key positions
inline constexpr std::uint16_t kProductCompact = 0;    // 126 key positions
inline constexpr std::size_t kStatusBlockSize = 44;
inline constexpr std::size_t kMaxKeyBlockLength = 512;

using StatusBlock = std::array<std::uint8_t, kStatusBlockSize>;
using KeyBlock = std::array<std::uint8_t, kMaxKeyBlockLength>;

struct KeyboardVariant {
    unsigned keyCount;
    unsigned keyBlockLength;
};

// The variant of a product id: 128 positions in 512 bytes, or 126 in 378 for product 0.
KeyboardVariant VariantOf(std::uint16_t productId);

// Fields of the keyboard's 44-byte status block.
struct StatusFields {
    static constexpr std::size_t kFirmwareVersion = 8;  // 16-bit little-endian
    static constexpr std::size_t kActiveProfile = 10;
    static constexpr std::size_t kMacroCapacityUnits = 11;  // units of 128 bytes
    static constexpr std::size_t kModes = 12;               // 32 mode numbers; 0 and 0xFE are empty
    static constexpr std::size_t kModeCount = 32;
};

// The state at one moment, for everyone but its writers.
struct DeviceSnapshot {
    bool present = false;
    bool firstConnectionHandled = false;
    int activeProfile = -1;
    std::uint16_t productId = 0;  // of the keyboard that arrived last
    unsigned macroCapacity = 0;
    unsigned keyCount = 126;
    unsigned keyBlockLength = 378;
    bool accessDenied = false;
};

class DeviceState {
  public:
    std::atomic<bool> devicePresent{false};
    std::atomic<bool> firstConnectionHandled{false};
    std::atomic<int> activeProfile{-1};  // 0-2, or -1 while unknown
    std::atomic<std::uint16_t> productId{0};
    std::atomic<unsigned> macroCapacity{0};
    std::atomic<unsigned> keyCount{126};
    std::atomic<unsigned> keyBlockLength{378};
    // The last search saw the keyboard's command interface but had no permission to open it.
    std::atomic<bool> accessDenied{false};
    // What the keyboard's replies repeat of their requests: Unknown at each arrival, learnt by
    // the link from the connection's first status read.
    std::atomic<ReplyEcho> replyEcho{ReplyEcho::Unknown};

    DeviceSnapshot Snapshot() const;
    KeyBlock DefaultKeyBlock() const;
    // Replaces the start of the default key block with what the keyboard sent.
    void SetDefaultKeyBlockStart(std::span<const std::uint8_t> bytes);

  private:
    mutable std::mutex defaultBlockMutex_;
    KeyBlock defaultKeyBlock_{};
};

}  // namespace tarnix
