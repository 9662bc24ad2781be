// The keyboard's per-profile lighting record (42 bytes: effect, brightness, speed, direction,
// colour, report rate, colour choice) and how edits reach the keyboard: each change is written
// at once, as one batch of its own, and only the bytes it changes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "device/device_link.h"

namespace tarnix {

inline constexpr std::size_t kLightingRecordSize = 42;
using LightingRecord = std::array<std::uint8_t, kLightingRecordSize>;

struct LightingOffsets {
    static constexpr std::size_t kMode = 0;
    static constexpr std::size_t kBrightness = 1;
    static constexpr std::size_t kSpeed = 2;
    static constexpr std::size_t kDirection = 3;
    static constexpr std::size_t kMulticolour = 4;
    static constexpr std::size_t kColour = 5;  // red, green, blue
    static constexpr std::size_t kReportRate = 15;
    static constexpr std::size_t kColourChoice = 17;
};

inline constexpr int kPerKeyColourMode = 20;

// Modes the lighting view offers controls for; selecting another mode writes nothing.
bool IsSelectableMode(int mode);
// Selecting these modes also writes the multicolour byte.
bool SelectionWritesMulticolour(int mode);

// Reads the three records (one batch, 56 bytes at each profile's address, 42 kept).
[[nodiscard]] bool ReadLightingRecords(DeviceLink& link, std::array<LightingRecord, 3>& records);

// One change: a batch with one settings write at the profile's record + offset. Results are
// ignored: a missed write shows at the next read of the records.
void WriteRecordBytes(DeviceLink& link, int profile, std::size_t offset,
                      std::span<const std::uint8_t> bytes);

}  // namespace tarnix
