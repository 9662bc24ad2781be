// The lighting modes as the lighting view knows them: for each mode number, which of the view's
// controls it shows, which direction pictures it uses and which record bytes selecting it
// writes. A mode outside the table (19 among others) shows nothing and writes nothing.
#pragma once

#include <array>
#include <vector>

namespace tarnix {

enum class DirectionPictures { kNone, kLeftRight, kUpDown, kSpreadGather };
// kFirst: labels 1154 and 1173, colour button 1155, switch 1156; kSecond: labels 1151 and 1176,
// colour button 1152, switch 1175.
enum class ColourSet { kNone, kFirst, kSecond };

struct ModeControls {
    bool known = false;  // the mode is in the table: the view shows it and selecting it writes
    bool brightness = false;
    bool speed = false;
    DirectionPictures direction = DirectionPictures::kNone;
    ColourSet colour = ColourSet::kNone;
    bool colourChoice = false;       // mode 17's four colour pictures
    bool perKeyColours = false;      // mode 20
    bool writesMulticolour = false;  // selecting it writes offset 4 after offset 0
};

ModeControls ModeControlsOf(int mode);

// Modes the lighting view offers controls for; selecting another mode writes nothing.
inline bool IsSelectableMode(int mode) {
    return ModeControlsOf(mode).known;
}

// The ids of the view's controls that `mode` shows, the mode list included; empty for a mode
// outside the table.
std::vector<int> ControlsShownFor(int mode);

// Every control the view shows for some mode, and those it never shows: hidden together when
// the view is off or the mode changes.
const std::vector<int>& LightingViewControls();

// The layout keys that place the direction label and its two pictures for `mode`.
std::array<const char*, 3> DirectionPlaceKeys(int mode);

// The pictures of direction picture 1149 and 1150 for `direction` (0 or 255): for each of the
// two, the plain or the pressed picture of the mode's set. Empty names for a mode without them.
std::array<const char*, 2> DirectionPictureNames(DirectionPictures set, int direction);

}  // namespace tarnix
