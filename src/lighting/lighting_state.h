// What the lighting view shows and edits: the page profile, the keyboard's offered modes, the
// three records as last read and the page profile's values, kept in step with every edit. Each
// edit gives the batches that write it, so the window only shows and sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lighting/lighting_change.h"
#include "lighting/lighting_record.h"

namespace tarnix {

struct LightingState {
    int pageProfile = 0;   // the profile whose record the view shows and edits
    StatusBlock status{};  // the copy of the keyboard's status block: its offered modes
    std::array<LightingRecord, 3> records{};
    int mode = 0;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    int colourChoice = 0;  // mode 17's colour: 0 red, 1 yellow, 2 green, 3 blue
    int reportRate = 0;
    std::array<std::uint8_t, 3> colour{};
    bool multicolour = false;
    bool viewOn = false;
    bool previewRestart = false;  // cleared on a mode change: the preview starts over

    std::vector<int> Modes() const { return OfferedModes(status); }
    bool OffersMode(int mode) const;
    // Forgets the offered modes, as before every reload.
    void ClearModes();
    // A reload: the status copy and, when they were read, the records; the page profile's values
    // follow. False when the status could not be read (the values stay as they were).
    bool TakeRead(const LightingRead& read);
    // The values from the page profile's record; a report rate above 3 counts as 3 and a colour
    // choice above 3 as 0.
    void TakePageRecord();

    // Selecting `mode` in the mode list: the batch of its one or two bytes, or none for a mode
    // outside the table (whose number the state takes all the same). The preview starts over.
    std::vector<SettingsBatch> SelectMode(int mode);
    // An edit of the page profile's record; the values follow.
    std::vector<SettingsBatch> Edit(LightingChange change);
    // The defaults (mode 1, brightness 4, speed 2, direction 0, multicolour, white, report rate
    // 0, the rest 0) written over the first 35 bytes of the page profile's record.
    std::vector<SettingsBatch> ResetDefaults();
};

// The value of a colour component field after an edit: the digits typed, as a number 0-255
// (a value of 256 or more is 255; no digits is 0).
std::uint8_t ColourFieldValue(std::string_view typed);
// The same written in decimal: the text the field shows.
std::string ColourFieldText(std::string_view typed);

}  // namespace tarnix
