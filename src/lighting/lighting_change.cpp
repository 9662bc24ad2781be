/*
 * Turns a requested edit into an ordered list of byte writes plus the record those writes leave
 * behind. PlanLightingChange checks the profile and the ranges, then takes the fields in a fixed
 * order and hands each one that needs writing to a Planner, which queues the bytes and applies
 * them to its own copy of the record in the same call. Every check runs before the first write is
 * queued, so a refusal carries just the error and no batches.
 */
#include "lighting/lighting_change.h"

#include <algorithm>

#include "lighting/lighting_modes.h"

namespace tarnix {
namespace {

bool InRange(const std::optional<int>& value, int low, int high) {
    return !value || (*value >= low && *value <= high);
}

// The casts to one byte in PlanLightingChange rely on this check. Absent values pass, since they
// ask for no write.
bool ValuesInRange(const LightingChange& change) {
    return InRange(change.mode, 0, 255) && InRange(change.brightness, 0, 5) &&
           InRange(change.speed, 0, 5) && InRange(change.reportRate, 0, 3) &&
           InRange(change.colourChoice, 0, 3) &&
           (!change.direction || *change.direction == 0 || *change.direction == 255);
}

// Collects the batches and keeps the record in step with what they write.
class Planner {
  public:
    Planner(const LightingRecord& record, int profile) : profile_(profile) {
        result_.record = record;
    }

    const LightingRecord& Record() const { return result_.record; }
    void Begin() { result_.batches.emplace_back(); }
    // Needs an open batch: without an earlier Begin, back() would be called on an empty vector.
    // The offset plus the number of bytes must stay within the record.
    void Write(std::size_t offset, std::vector<std::uint8_t> bytes) {
        // The copy has to come before the push below, which moves the bytes away.
        std::copy(bytes.begin(), bytes.end(), result_.record.begin() + offset);
        const auto address = static_cast<std::uint16_t>(profile_ * kLightingRecordSize + offset);
        result_.batches.back().push_back({address, std::move(bytes)});
    }
    // A batch of one write.
    void WriteAlone(std::size_t offset, std::vector<std::uint8_t> bytes) {
        Begin();
        Write(offset, std::move(bytes));
    }
    LightingChangeResult Take() { return std::move(result_); }

  private:
    int profile_;
    LightingChangeResult result_;
};

LightingChangeResult Refused(LightingChangeError error) {
    LightingChangeResult result;
    result.error = error;
    return result;
}

}  // namespace

std::vector<int> OfferedModes(const StatusBlock& status) {
    std::vector<int> modes;
    for (std::size_t slot = 0; slot < StatusFields::kModeCount; ++slot) {
        const std::uint8_t mode = status[StatusFields::kModes + slot];
        if (mode != 0 && mode != 0xFE) modes.push_back(mode);
    }
    return modes;
}

LightingChangeResult PlanLightingChange(const LightingRecord& record, int profile,
                                        const LightingChange& change,
                                        std::span<const int> offeredModes) {
    if (profile < 0 || profile > 2) return Refused(LightingChangeError::kNoSuchProfile);
    if (!ValuesInRange(change)) return Refused(LightingChangeError::kValueOutOfRange);
    const auto wanted = [&](const std::optional<int>& value, std::size_t offset) {
        return value && (change.writeUnchanged || *value != record[offset]);
    };

    Planner planner(record, profile);
    const bool multicolourBefore = record[LightingOffsets::kMulticolour] != 0;
    // The two mode checks run only when the mode is to be written, so an edit that repeats the
    // stored mode passes without them unless writeUnchanged is set.
    if (wanted(change.mode, LightingOffsets::kMode)) {
        const int mode = *change.mode;
        if (std::find(offeredModes.begin(), offeredModes.end(), mode) == offeredModes.end())
            return Refused(LightingChangeError::kModeNotOffered);
        if (!IsSelectableMode(mode)) return Refused(LightingChangeError::kModeWithoutControls);
        planner.Begin();
        planner.Write(LightingOffsets::kMode, {static_cast<std::uint8_t>(mode)});
        if (ModeControlsOf(mode).writesMulticolour) {
            // Any non-zero stored value counts as on and is written back as 1.
            planner.Write(LightingOffsets::kMulticolour,
                          {static_cast<std::uint8_t>(multicolourBefore ? 1 : 0)});
        }
    }
    const auto writeByte = [&](const std::optional<int>& value, std::size_t offset) {
        if (wanted(value, offset)) planner.WriteAlone(offset, {static_cast<std::uint8_t>(*value)});
    };
    writeByte(change.brightness, LightingOffsets::kBrightness);
    writeByte(change.speed, LightingOffsets::kSpeed);
    writeByte(change.direction, LightingOffsets::kDirection);

    // Follows the multicolour state through this edit, because the colour write below may change
    // it before the multicolour field is looked at.
    bool multicolour = multicolourBefore;
    if (change.colour) {
        const auto& colour = *change.colour;
        const bool sameColour =
            std::equal(colour.begin(), colour.end(), record.begin() + LightingOffsets::kColour);
        // With multicolour on, even an unchanged colour must be written, or the switch would stay
        // on.
        if (change.writeUnchanged || multicolour || !sameColour) {
            // Picking a colour turns multicolour off: the effect is to use that colour.
            planner.WriteAlone(LightingOffsets::kMulticolour, {0, colour[0], colour[1], colour[2]});
            multicolour = false;
        }
    }
    // Compared with the tracked state, not the old record: if the record holds 1 and the edit
    // gives both a colour and multicolour true, the colour batch writes 0 and this one then
    // restores 1.
    if (change.multicolour && (change.writeUnchanged || *change.multicolour != multicolour)) {
        planner.WriteAlone(LightingOffsets::kMulticolour,
                           {static_cast<std::uint8_t>(*change.multicolour ? 1 : 0)});
    }
    writeByte(change.reportRate, LightingOffsets::kReportRate);
    writeByte(change.colourChoice, LightingOffsets::kColourChoice);
    return planner.Take();
}

}  // namespace tarnix
