// What each keycap of the keyboard picture reads, made from the English key names of the
// language file: "Left Shift" reads "Shift", "Num 7" reads "7", "- _" becomes a two-symbol cap
// with the shifted symbol on top, the arrow keys show arrows.
#pragma once

#include <string>

#include "layout/keyboard_geometry.h"
#include "platform/ini_file.h"

namespace tarnix::skingen {

struct KeyLegend {
    std::string text;     // the words; the art breaks them at a space when they don't fit
    std::string shifted;  // the upper symbol of a two-symbol cap, else empty
};

KeyLegend LegendOf(const KeyCap& cap, const CIniFile& englishTexts);

// The legend of a key name as the language file gives it.
KeyLegend LegendOfName(const std::string& name);

}  // namespace tarnix::skingen
