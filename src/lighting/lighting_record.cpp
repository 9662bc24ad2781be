#include "lighting/lighting_record.h"

#include <algorithm>

namespace tarnix {

bool IsSelectableMode(int mode) {
    return (mode >= 1 && mode <= 18) || mode == kPerKeyColourMode;
}

bool SelectionWritesMulticolour(int mode) {
    switch (mode) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 8:
        case 9:
        case 13:
        case 14:
        case 15:
            return true;
        default:
            return false;
    }
}

bool ReadLightingRecords(DeviceLink& link, std::array<LightingRecord, 3>& records) {
    StatusBlock status{};
    if (link.DevReadStatus(status) != kDevOk) return false;
    bool read = true;
    // The batch markers' results are not looked at: the reads below say whether it worked.
    static_cast<void>(link.DevBeginBatch());
    for (std::size_t profile = 0; profile < records.size(); ++profile) {
        std::array<std::uint8_t, kCommandPayloadSize> chunk{};
        const auto address = static_cast<std::uint16_t>(profile * kLightingRecordSize);
        read = link.DevReadSettings(chunk, kCommandPayloadSize, address) == kDevOk && read;
        std::copy_n(chunk.begin(), kLightingRecordSize, records[profile].begin());
    }
    static_cast<void>(link.DevEndBatch());
    return read;
}

void WriteRecordBytes(DeviceLink& link, int profile, std::size_t offset,
                      std::span<const std::uint8_t> bytes) {
    static_cast<void>(link.DevBeginBatch());
    static_cast<void>(link.DevWriteSettings(
        bytes, static_cast<std::uint16_t>(profile * kLightingRecordSize + offset)));
    static_cast<void>(link.DevEndBatch());
}

}  // namespace tarnix
