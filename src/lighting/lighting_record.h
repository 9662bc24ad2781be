// The keyboard's per-profile lighting record (42 bytes: effect, brightness, speed, direction,
// colour, report rate, colour choice), how the three records are read and how an edit is
// written: each change at once, as one batch of its own, with only the bytes it changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// One settings write: the address in the lighting settings memory and the bytes stored there.
struct SettingsWrite {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SettingsWrite&) const = default;
};
// Writes sent between one DevBeginBatch and its DevEndBatch.
using SettingsBatch = std::vector<SettingsWrite>;

// The batch that writes `bytes` at `offset` of `profile`'s record.
SettingsBatch WriteRecordBytes(int profile, std::size_t offset,
                               std::span<const std::uint8_t> bytes);

// The status block (which modes the keyboard offers) and the three records.
struct LightingRead {
    std::optional<StatusBlock> status;                     // nothing: the status read failed
    std::optional<std::array<LightingRecord, 3>> records;  // nothing: a record read failed
};

// Reads the status block and, when that worked, the three records in one batch (56 bytes at
// each profile's address, the first 42 kept).
[[nodiscard]] LightingRead ReadLighting(DeviceLink& link);

// Sends every batch, whatever happened to the ones before; true when every write was taken.
[[nodiscard]] bool SendLightingWrites(DeviceLink& link, std::span<const SettingsBatch> batches);

}  // namespace tarnix
