/*
 * Answers, for a mode number, which controls the view shows, what selecting the mode writes, and
 * where its direction pictures go. ModeControlsOf is the table the rest leans on: IsSelectableMode
 * reads its known flag and ControlsShownFor expands its flags into control ids.
 * LightingViewControls joins the same id groups into one list for hiding. The functions depend on
 * their arguments and constants alone, apart from that list, which is built once and kept.
 */
#include "lighting/lighting_modes.h"

#include <algorithm>

namespace tarnix {
namespace {

constexpr int kModeList = 1146;
constexpr std::array<int, 2> kBrightness = {1172, 1178};
constexpr std::array<int, 2> kSpeed = {1166, 1179};
constexpr std::array<int, 3> kDirection = {1148, 1149, 1150};
constexpr std::array<int, 4> kFirstColourSet = {1154, 1155, 1173, 1156};
constexpr std::array<int, 4> kSecondColourSet = {1151, 1152, 1176, 1175};
constexpr std::array<int, 4> kColourChoice = {1194, 1195, 1196, 1197};
constexpr std::array<int, 8> kPerKeyColours = {1159, 1160, 1161, 1162, 1163, 1164, 1165, 1198};

// Sets known and brightness for every mode in the table, which is why ControlsShownFor adds the
// brightness controls without a test. The colour choice, per-key and multicolour flags stay false
// until the caller sets them.
ModeControls Known(bool speed, DirectionPictures direction, ColourSet colour) {
    ModeControls controls;
    controls.known = true;
    controls.brightness = true;
    controls.speed = speed;
    controls.direction = direction;
    controls.colour = colour;
    return controls;
}

template <std::size_t N>
void Append(std::vector<int>& ids, const std::array<int, N>& more) {
    ids.insert(ids.end(), more.begin(), more.end());
}

}  // namespace

// A mode without a case, 0 and negative numbers included, gets the default struct, whose known
// flag is false; PlanLightingChange refuses to select such a mode.
ModeControls ModeControlsOf(int mode) {
    using D = DirectionPictures;
    switch (mode) {
        case 1:
        case 2:
        case 3: {
            ModeControls controls = Known(true, D::kLeftRight, ColourSet::kFirst);
            controls.writesMulticolour = true;
            return controls;
        }
        case 4:
        case 11:
            return Known(true, D::kNone, ColourSet::kNone);
        case 5:
        case 7:
        case 8:
        case 9:
        case 13:
        case 14:
        case 15: {
            ModeControls controls = Known(true, D::kNone, ColourSet::kFirst);
            controls.writesMulticolour = true;
            return controls;
        }
        // Shows the same controls as the group above but leaves writesMulticolour false, so
        // selecting it writes the mode byte alone.
        case 10:
            return Known(true, D::kNone, ColourSet::kFirst);
        case 6:
        case 16:
            return Known(false, D::kNone, ColourSet::kSecond);
        case 12:
            return Known(true, D::kUpDown, ColourSet::kNone);
        case 17: {
            ModeControls controls = Known(false, D::kNone, ColourSet::kNone);
            controls.colourChoice = true;
            return controls;
        }
        case 18:
            return Known(false, D::kSpreadGather, ColourSet::kNone);
        case 20: {
            ModeControls controls = Known(false, D::kNone, ColourSet::kNone);
            controls.perKeyColours = true;
            return controls;
        }
        default:
            return {};
    }
}

// Mode 12, for example, has speed and direction but no colour, which gives 1146, 1172, 1178, 1166,
// 1179, 1148, 1149 and 1150.
std::vector<int> ControlsShownFor(int mode) {
    const ModeControls controls = ModeControlsOf(mode);
    std::vector<int> ids;
    if (!controls.known) return ids;
    ids.push_back(kModeList);
    Append(ids, kBrightness);
    if (controls.speed) Append(ids, kSpeed);
    if (controls.direction != DirectionPictures::kNone) Append(ids, kDirection);
    if (controls.colour == ColourSet::kFirst) Append(ids, kFirstColourSet);
    if (controls.colour == ColourSet::kSecond) Append(ids, kSecondColourSet);
    if (controls.colourChoice) Append(ids, kColourChoice);
    if (controls.perKeyColours) Append(ids, kPerKeyColours);
    return ids;
}

// The list is built on the first call and the reference stays valid afterwards. A new id group
// must be added here as well as in ControlsShownFor, or its controls would not be hidden when the
// mode changes.
const std::vector<int>& LightingViewControls() {
    static const std::vector<int> ids = [] {
        std::vector<int> all{kModeList};
        Append(all, kBrightness);
        Append(all, kSpeed);
        Append(all, kDirection);
        Append(all, kFirstColourSet);
        Append(all, kSecondColourSet);
        Append(all, kColourChoice);
        Append(all, kPerKeyColours);
        // Placed by the skin, shown by no mode.
        for (int id : {1157, 1158})
            all.push_back(id);
        // Both ends are included, so this adds 14 ids.
        for (int id = 1180; id <= 1193; ++id)
            all.push_back(id);
        return all;
    }();
    return ids;
}

// The last set serves mode 18 and also modes without direction pictures, so the result always
// holds three usable strings.
std::array<const char*, 3> DirectionPlaceKeys(int mode) {
    if (mode >= 1 && mode <= 3)
        return {"CONTROL_BLFXStatic2", "CONTROL_BLFXLStaPic2", "CONTROL_BLFXRStaPic2"};
    if (mode == 12) return {"CONTROL_BLFXStatic3", "CONTROL_BLFXLStaPic3", "CONTROL_BLFXRStaPic3"};
    return {"CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic", "CONTROL_BLFXRStaPic"};
}

// Any non-zero direction counts as 255, so exactly one picture of a set is pressed: kLeftRight
// with 255 gives leftdown.bmp and rightup.bmp, with 0 leftup.bmp and rightdown.bmp.
std::array<const char*, 2> DirectionPictureNames(DirectionPictures set, int direction) {
    // Picture 1149 is pressed for direction 255, picture 1150 for direction 0.
    const bool firstPressed = direction != 0;
    switch (set) {
        case DirectionPictures::kLeftRight:
            return {firstPressed ? "leftdown.bmp" : "leftup.bmp",
                    firstPressed ? "rightup.bmp" : "rightdown.bmp"};
        case DirectionPictures::kUpDown:
            return {firstPressed ? "updown.bmp" : "upup.bmp",
                    firstPressed ? "downup.bmp" : "downdown.bmp"};
        case DirectionPictures::kSpreadGather:
            return {firstPressed ? "kuosandown.bmp" : "kuosan.bmp",
                    firstPressed ? "julong.bmp" : "julongdown.bmp"};
        // Listed instead of a default case, so that a compiler can warn when a new enumerator is
        // not handled.
        case DirectionPictures::kNone:
            break;
    }
    return {"", ""};
}

}  // namespace tarnix
