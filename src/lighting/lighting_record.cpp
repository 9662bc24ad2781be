/*
 * Builds addressed writes for the keyboard's lighting records and moves records and writes over a
 * DeviceLink. The three records lie back to back in the settings memory, so a profile and an
 * offset are enough to find a byte. WriteRecordBytes only describes a write; nothing reaches the
 * keyboard until the batch goes through SendLightingWrites.
 */
#include "lighting/lighting_record.h"

#include <algorithm>

namespace tarnix {

SettingsBatch WriteRecordBytes(int profile, std::size_t offset,
                               std::span<const std::uint8_t> bytes) {
    // Offset 5 of profile 2 lands at 2 x 42 + 5 = 89.
    const auto address = static_cast<std::uint16_t>(profile * kLightingRecordSize + offset);
    return {{address, std::vector<std::uint8_t>(bytes.begin(), bytes.end())}};
}

LightingRead ReadLighting(DeviceLink& link) {
    LightingRead read;
    StatusBlock status{};
    if (link.DevReadStatus(status) != kDevOk) return read;
    read.status = status;
    std::array<LightingRecord, 3> records{};
    bool complete = true;
    // The batch markers' results are not looked at: the reads below say whether it worked.
    static_cast<void>(link.DevBeginBatch());
    for (std::size_t profile = 0; profile < records.size(); ++profile) {
        std::array<std::uint8_t, kCommandPayloadSize> chunk{};
        const auto address = static_cast<std::uint16_t>(profile * kLightingRecordSize);
        // The read stands left of && so that it still runs after an earlier one failed. One
        // failure keeps complete false to the end, and then none of the three records is handed
        // over.
        complete = link.DevReadSettings(chunk, kCommandPayloadSize, address) == kDevOk && complete;
        std::copy_n(chunk.begin(), kLightingRecordSize, records[profile].begin());
    }
    static_cast<void>(link.DevEndBatch());
    if (complete) read.records = records;
    return read;
}

bool SendLightingWrites(DeviceLink& link, std::span<const SettingsBatch> batches) {
    bool allWritten = true;
    for (const SettingsBatch& batch : batches) {
        // The batch markers' results are not looked at: the writes between them decide.
        static_cast<void>(link.DevBeginBatch());
        for (const SettingsWrite& write : batch)
            allWritten = link.DevWriteSettings(write.bytes, write.address) == kDevOk && allWritten;
        static_cast<void>(link.DevEndBatch());
    }
    return allWritten;
}

}  // namespace tarnix
