/*
 * Keeps the page profile's record and the separate values the view shows in step. Values flow from
 * the record to the view through TakePageRecord, which runs after a reload, an edit and a reset.
 * Edit first carries the view's brightness, speed and multicolour back into the record, then plans
 * the change. The methods send nothing themselves: the caller has to send the batches they return.
 */
#include "lighting/lighting_state.h"

#include <algorithm>

#include "lighting/lighting_modes.h"

namespace tarnix {
namespace {

// In record order, so the fifth byte is the multicolour flag and the last three are the colour.
// The flag is 255 here, which TakePageRecord reads as on; a later Edit puts 1 in its place.
constexpr std::array<std::uint8_t, 8> kDefaultsStart = {1, 4, 2, 0, 255, 255, 255, 255};
// Long enough to zero the report rate (offset 15) and the colour choice (offset 17); bytes 35 to
// 41 of the record keep their values.
constexpr std::size_t kDefaultsSize = 35;

}  // namespace

bool LightingState::OffersMode(int wanted) const {
    const std::vector<int> modes = Modes();
    return std::find(modes.begin(), modes.end(), wanted) != modes.end();
}

void LightingState::ClearModes() {
    std::fill_n(status.begin() + StatusFields::kModes, StatusFields::kModeCount, 0);
}

bool LightingState::TakeRead(const LightingRead& read) {
    // Cleared before the check, so that a failed status read leaves no modes on offer instead of
    // the old ones.
    ClearModes();
    if (!read.status) return false;
    status = *read.status;
    // Records that could not be read are not shown: the view keeps the values it had.
    if (read.records) {
        records = *read.records;
        TakePageRecord();
    }
    return true;
}

void LightingState::TakePageRecord() {
    // pageProfile is used as an index unchecked, so it must be 0, 1 or 2.
    LightingRecord& record = records[static_cast<std::size_t>(pageProfile)];
    mode = record[LightingOffsets::kMode];
    brightness = record[LightingOffsets::kBrightness];
    speed = record[LightingOffsets::kSpeed];
    direction = record[LightingOffsets::kDirection];
    // The choice is corrected in the record itself, whereas a report rate that is too high is
    // limited only in the view's value: a stored 7 shows as 3 and stays 7 in the record.
    if (record[LightingOffsets::kColourChoice] > 3) record[LightingOffsets::kColourChoice] = 0;
    colourChoice = record[LightingOffsets::kColourChoice];
    std::copy_n(record.begin() + LightingOffsets::kColour, 3, colour.begin());
    reportRate = std::min<int>(record[LightingOffsets::kReportRate], 3);
    multicolour = record[LightingOffsets::kMulticolour] != 0;
}

std::vector<SettingsBatch> LightingState::SelectMode(int wanted) {
    previewRestart = true;
    // Only the view's mode changes here. The record keeps its own mode, which comes back with the
    // next TakePageRecord.
    if (!IsSelectableMode(wanted)) {
        mode = wanted;
        return {};
    }
    LightingChange change;
    change.mode = wanted;
    change.writeUnchanged = true;
    return Edit(change);
}

std::vector<SettingsBatch> LightingState::Edit(LightingChange change) {
    LightingRecord& record = records[static_cast<std::size_t>(pageProfile)];
    // The view's own values count, not what the keyboard last said: a slider writes only when
    // it moved away from the state's value.
    record[LightingOffsets::kBrightness] = static_cast<std::uint8_t>(brightness);
    record[LightingOffsets::kSpeed] = static_cast<std::uint8_t>(speed);
    record[LightingOffsets::kMulticolour] = static_cast<std::uint8_t>(multicolour ? 1 : 0);
    const LightingChangeResult result = PlanLightingChange(record, pageProfile, change, Modes());
    if (result.error) return {};
    // The planned record replaces the old one only when there was no error, and the view's values
    // are then taken from it, so both show what the batches write.
    record = result.record;
    TakePageRecord();
    return result.batches;
}

std::vector<SettingsBatch> LightingState::ResetDefaults() {
    std::array<std::uint8_t, kDefaultsSize> defaults{};
    std::copy(kDefaultsStart.begin(), kDefaultsStart.end(), defaults.begin());
    LightingRecord& record = records[static_cast<std::size_t>(pageProfile)];
    std::copy(defaults.begin(), defaults.end(), record.begin());
    TakePageRecord();
    return {WriteRecordBytes(pageProfile, 0, defaults)};
}

std::uint8_t ColourFieldValue(std::string_view typed) {
    int value = 0;
    for (const char c : typed) {
        if (c < '0' || c > '9') continue;
        // Stopping at 256 keeps a long run of digits from overflowing the int, and the value stays
        // there whatever digits follow: "3000" runs 3, 30, 256, 256 and ends as 255. Other
        // characters are skipped, so "2a5" is 25.
        value = std::min(value * 10 + (c - '0'), 256);
    }
    return static_cast<std::uint8_t>(std::min(value, 255));
}

// Going through the number also tidies the text: "007" becomes "7" and an empty field "0".
std::string ColourFieldText(std::string_view typed) {
    return std::to_string(ColourFieldValue(typed));
}

}  // namespace tarnix
