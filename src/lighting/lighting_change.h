// What one lighting edit does to a profile's record: which modes may be chosen, that picking a
// colour turns multicolour off, and exactly which bytes reach the keyboard, batch by batch. The
// rules are plain functions over the record so that the command line and the lighting view
// write the same bytes for the same edit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device/device_link.h"
#include "lighting/lighting_record.h"

namespace tarnix {

// An edit of one profile's lighting record; an empty field stays as it is.
struct LightingChange {
    std::optional<int> mode;
    std::optional<int> brightness;                      // 0 to 5
    std::optional<int> speed;                           // 0 to 5
    std::optional<int> direction;                       // 0 or 255
    std::optional<int> reportRate;                      // 0 to 3
    std::optional<int> colourChoice;                    // 0 to 3, the colour of mode 17
    std::optional<std::array<std::uint8_t, 3>> colour;  // red, green, blue
    std::optional<bool> multicolour;
    // False: a value the record already holds is not written again (the command line). True:
    // every value given is written, as the lighting view's pictures and buttons do on each click.
    bool writeUnchanged = false;
};

enum class LightingChangeError {
    kNoSuchProfile,        // the profile is not 0 to 2
    kValueOutOfRange,      // a value outside the range its field takes
    kModeNotOffered,       // the keyboard does not list the mode
    kModeWithoutControls,  // an offered mode the lighting view has no controls for (19 and others)
};

struct LightingChangeResult {
    std::optional<LightingChangeError> error;  // set: nothing may be written
    LightingRecord record{};                   // the record once every batch is written
    std::vector<SettingsBatch> batches;        // in order, one per changed value
};

// The offered modes in slot order, empty slots (0 and 0xFE) left out.
std::vector<int> OfferedModes(const StatusBlock& status);

// The writes of `change` to profile `profile` (0-2) whose record is `record`. A mode selection
// comes first and writes offset 0, plus offset 4 (the current multicolour state as 1 or 0) for
// modes with the multicolour switch, in one batch; then brightness, speed, direction, colour
// (offset 4 := 0 and offsets 5-7 in one write: picking a colour turns multicolour off),
// multicolour, report rate and colour choice, one batch each.
[[nodiscard]] LightingChangeResult PlanLightingChange(const LightingRecord& record, int profile,
                                                      const LightingChange& change,
                                                      std::span<const int> offeredModes);

}  // namespace tarnix
