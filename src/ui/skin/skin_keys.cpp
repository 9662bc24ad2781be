/*
 * Builds, for each of the four windows, the ordered list of layout keys it reads and the names of
 * the picture files that go with it. A function per window fills a KeyList and takes the finished
 * vector from it, and SkinLayoutKeys picks that function. The main window's keys come mostly from
 * the control tables, while those of the other three windows are written out here. The functions
 * for picture files only put names together; they do not check that a file exists.
 */
#include "ui/skin/skin_keys.h"

#include <initializer_list>

#include "model/key_button_table.h"
#include "ui/skin/main_controls.h"

namespace tarnix {
namespace {

// Collects keys in the order of the calls. Groups of buttons and indicators share the one picture
// set given to the constructor and are all required; a key with another set, or one that a skin
// may leave out, goes through the public Add.
class KeyList {
  public:
    explicit KeyList(std::string pictureSet) : set_(std::move(pictureSet)) {}

    KeyList& Buttons(std::initializer_list<const char*> keys) {
        return Add(keys, SkinKeyUse::Button, set_, false);
    }
    KeyList& Indicators(std::initializer_list<const char*> keys) {
        return Add(keys, SkinKeyUse::Indicator, set_, false);
    }
    // A plain control copies from no picture, so the list's own set is not passed on.
    KeyList& Controls(std::initializer_list<const char*> keys) {
        return Add(keys, SkinKeyUse::Control, "", false);
    }
    KeyList& Add(std::string key, SkinKeyUse use, std::string set, bool mayBeAbsent) {
        // The section follows from the use alone, so a caller cannot file a key in the wrong one:
        // a PicturePosition goes to BUTTONINFO2, a Setting to SCREEN, and the three other uses to
        // BUTTONINFO.
        std::string section = use == SkinKeyUse::PicturePosition ? kSkinPictureSection
                              : use == SkinKeyUse::Setting       ? kSkinScreenSection
                                                                 : kSkinButtonSection;
        keys_.push_back({std::move(section), std::move(key), use, std::move(set), mayBeAbsent});
        return *this;
    }
    // Moves the keys out, so it has to be the last call on a list.
    std::vector<SkinKey> Take() { return std::move(keys_); }

  private:
    // The overload for groups. In its loop each key is a plain C string, which converts to
    // std::string and so selects the public Add, not this one again.
    KeyList& Add(std::initializer_list<const char*> keys, SkinKeyUse use, const std::string& set,
                 bool mayBeAbsent) {
        for (const char* key : keys)
            Add(key, use, set, mayBeAbsent);
        return *this;
    }

    std::string set_;
    std::vector<SkinKey> keys_;
};

// Settings have no picture set. Only the main window asks for "Link".
void AddScreenKeys(KeyList& list, bool withLink) {
    list.Add("Main", SkinKeyUse::Setting, "", false);
    list.Add("Mask", SkinKeyUse::Setting, "", false);
    if (withLink) list.Add("Link", SkinKeyUse::Setting, "", false);
}

SkinKeyUse UseOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::SkinButton:
        case ControlKind::ApplyButton:
            return SkinKeyUse::Button;
        case ControlKind::SwitchBracket:
        case ControlKind::IndicatorButton:
            return SkinKeyUse::Indicator;
        case ControlKind::PlainControl:
            return SkinKeyUse::Control;
    }
    // Reached only by a value that matches none of the kinds above; it is then treated as a plain
    // control, which needs no picture set.
    return SkinKeyUse::Control;
}

// The picture set follows from the kind: a plain control gets an empty one, a button or an
// indicator copies from "main".
void AddMainControl(KeyList& list, const MainControl& control, bool mayBeAbsent) {
    const SkinKeyUse use = UseOf(control.kind);
    list.Add(control.layoutKey, use, use == SkinKeyUse::Control ? "" : "main", mayBeAbsent);
}

// The window's own controls, those it never shows, and the lighting view with its other
// places: all from the window's control tables.
void AddMainWindowControls(KeyList& list) {
    for (const MainControl& control : kMainControls)
        AddMainControl(list, control, false);
    // The flag is true here, so a skin may lack these keys, while those of the first table are
    // required.
    for (const MainControl& control : kUnshownMainControls)
        AddMainControl(list, control, true);
    // A lighting control is either a button from the "main" set or a plain control; there are no
    // indicators among them. Its hiddenByModes flag is passed on as mayBeAbsent.
    for (const LightingControl& control : kLightingControls) {
        const bool button = control.widget == LightingWidget::SkinButton;
        list.Add(control.layoutKey, button ? SkinKeyUse::Button : SkinKeyUse::Control,
                 button ? "main" : "", control.hiddenByModes);
    }
    for (const char* key : kLightingDirectionPlaces)
        list.Add(key, SkinKeyUse::Control, "", false);
}

// The keyboard picture: its decorations, G-keys, the key buttons in table order, Fn and the arrow
// pictures that the top-row switch shows from "Arrow.jpg".
void AddKeyboardPicture(KeyList& list) {
    for (const MainControl& control : kKeyboardDecorations)
        AddMainControl(list, control, false);
    // The G-keys count from 1, so the loop includes kGKeyButtonCount itself.
    for (int n = 1; n <= kGKeyButtonCount; ++n) {
        list.Add(GKeyLayoutKey(n), SkinKeyUse::Button, "main", false);
    }
    for (const KeyButton& button : KeyButtonTable()) {
        list.Add(LayoutKeyOf(button), SkinKeyUse::Button, "main", false);
    }
    list.Add("KEY_FN", SkinKeyUse::Button, "main", false);
    // "Arrow" stands for the single file "Arrow.jpg". It is not among the sets of SkinPictureSets,
    // so SkinStatePictureFiles does not list that file.
    list.Add("LEFT_ARROW", SkinKeyUse::Indicator, "Arrow", false);
    list.Add("RIGHT_ARROW", SkinKeyUse::Indicator, "Arrow", false);
    // As picture positions these four go to BUTTONINFO2, apart from the two arrow rectangles
    // above, which are in BUTTONINFO.
    for (const char* key :
         {"UP_ARROW_LEFT1", "DOWN_ARROW_LEFT1", "UP_ARROW_RIGHT1", "DOWN_ARROW_RIGHT1"}) {
        list.Add(key, SkinKeyUse::PicturePosition, "Arrow", false);
    }
}

// The order of these calls is the order of the result, which has to stay the order in which the
// window places its controls.
std::vector<SkinKey> MainKeys() {
    KeyList list("main");
    AddScreenKeys(list, true);
    AddMainWindowControls(list);
    AddKeyboardPicture(list);
    return list.Take();
}

std::vector<SkinKey> ProfileKeys() {
    KeyList list("Profile");
    AddScreenKeys(list, false);
    list.Buttons(
        {"CONTROL_OK", "CONTROL_CANCEL", "FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE", "CONTROL2_APPLY"});
    list.Controls({"PROGRAM_LIST", "CONTROL_HEADING"});
    return list.Take();
}

// Two lists are needed because a KeyList applies one set to its groups: the frame's buttons copy
// from "key", the macro page's from "macro". The frame's keys come first in the result.
std::vector<SkinKey> CompositeKeys() {
    KeyList frame("key");
    AddScreenKeys(frame, false);
    // The page picture is a disabled button that shows the set of the page on view.
    frame.Indicators({"CONTROL_MASK", "CONTROL_TITLE"});
    frame.Buttons({"CONTROL_OSK", "CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA",
                   "CONTROL_FUNCTION", "CONTROL_CLEAR", "CONTROL_OK", "CONTROL_CANCEL"});
    frame.Controls({"KEY_SETTING", "FUNC_KEY_INPUT", "FUNC_KEY_RADIO_KB", "FUNC_KEY_RADIO_MOU",
                    "FUNC_KEY_RADIO_KB_STATIC", "FUNC_KEY_RADIO_MOU_STATIC", "TISHI_SINGLE_STATIC",
                    "FUNC_MEDIA_SELECT", "MEDIA_SETTING_TISHI", "FUNC_FUNCTION_SELECT",
                    "FUNCTION_KEY_SETTING_TISHI", "FUNC_MACRO_LIST", "MARCO_NAME_SETTING",
                    "FUNC_MACRO_LIST2", "FUNC_MACRO_RECORD_DELAY", "FUNC_MACRO_RECORD_DELAY2",
                    "FUNC_MACRO_CYCLES", "FUNC_MACRO_CYCLES_PROMPT"});
    std::vector<SkinKey> keys = frame.Take();
    KeyList macro("macro");
    macro.Buttons({"FUNC_MACRO_ADD", "FUNC_MACRO_DELETE", "FUNC_MACRO_RECORD", "FUNC_MACRO_DELETE2",
                   "FUNC_MACRO_CLEAR", "FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN",
                   "FUNC_MACRO_DOWN_BOTTOM"});
    // The vector that Take returns lives until the loop ends, so its strings can be moved instead
    // of copied.
    for (SkinKey& key : macro.Take())
        keys.push_back(std::move(key));
    return keys;
}

std::vector<SkinKey> UpdateKeys() {
    KeyList list("update");
    AddScreenKeys(list, false);
    list.Controls({"CONTROL_UPStatic", "CONTROL_UPCombox", "CONTROL_HEADING"});
    list.Buttons(
        {"CONTROL_UPButton", "CONTROL_CUPButton", "CONTROL_OPENButton", "CONTROL_BACKUPButton"});
    return list.Take();
}

}  // namespace

// The names are string literals, so the pointer stays valid for the whole run. A value outside the
// enum gives an empty name.
const char* SkinLayoutFileName(SkinWindow window) {
    switch (window) {
        case SkinWindow::Main:
            return "Main.ini";
        case SkinWindow::Profile:
            return "Profile.ini";
        case SkinWindow::Composite:
            return "Composite.ini";
        case SkinWindow::Update:
            return "UpdateDlg.ini";
    }
    return "";
}

std::vector<SkinKey> SkinLayoutKeys(SkinWindow window) {
    switch (window) {
        case SkinWindow::Main:
            return MainKeys();
        case SkinWindow::Profile:
            return ProfileKeys();
        case SkinWindow::Composite:
            return CompositeKeys();
        case SkinWindow::Update:
            return UpdateKeys();
    }
    return {};
}

// A set lists just the states it has pictures for, and a state added here adds a file name in
// SkinStatePictureFiles. "macro2", "media" and "function" are named by no key of CompositeKeys, so
// this list cannot be worked out from the keys.
std::vector<SkinPictureSet> SkinPictureSets(SkinWindow window) {
    switch (window) {
        case SkinWindow::Main:
            return {{"main", {"normal", "over", "down", "disable"}}};
        case SkinWindow::Profile:
            return {{"Profile", {"normal", "over", "down"}}};
        case SkinWindow::Composite:
            return {{"key", {"normal", "over", "down"}},
                    {"macro", {"normal", "over", "down", "disable"}},
                    {"macro2", {"normal", "over", "down", "disable"}},
                    {"media", {"normal", "over", "down"}},
                    {"function", {"normal", "over", "down"}}};
        case SkinWindow::Update:
            return {{"update", {"normal", "over"}}};
    }
    return {};
}

std::vector<std::string> SkinStatePictureFiles(SkinWindow window) {
    std::vector<std::string> files;
    // For the update window this gives "update_normal.jpg" and "update_over.jpg"; the main window
    // gets four names here and two more below.
    for (const SkinPictureSet& set : SkinPictureSets(window)) {
        for (const std::string& state : set.states) {
            files.push_back(set.prefix + "_" + state + ".jpg");
        }
    }
    // The lighting view's looks of the keyboard picture: keys unlit and lit.
    if (window == SkinWindow::Main) {
        files.push_back("main_color0.jpg");
        files.push_back("main_color1.jpg");
    }
    return files;
}

// Gives 50 names: the 28 written out, "0.bmp" to "11.bmp", and "jdt1.bmp" to "jdt10.bmp". The
// first numbered run counts from 0, the second from 1.
std::vector<std::string> LightingPictureFiles() {
    std::vector<std::string> files = {
        "dengup.bmp",    "dengdown.bmp",   "leftup.bmp",   "leftdown.bmp",   "rightup.bmp",
        "rightdown.bmp", "upup.bmp",       "updown.bmp",   "downup.bmp",     "downdown.bmp",
        "kuosan.bmp",    "kuosandown.bmp", "julong.bmp",   "julongdown.bmp", "sjsup.bmp",
        "sjsdown.bmp",   "hong.bmp",       "hongok.bmp",   "huang.bmp",      "huangok.bmp",
        "lv.bmp",        "lvok.bmp",       "lan.bmp",      "lanok.bmp",      "user1up.bmp",
        "user1down.bmp", "user2up.bmp",    "user2down.bmp"};
    // Brightness 0-5 and speed positions 6-11, then the ten frames of the busy indicator.
    for (int n = 0; n <= 11; ++n)
        files.push_back(std::to_string(n) + ".bmp");
    for (int n = 1; n <= 10; ++n)
        files.push_back("jdt" + std::to_string(n) + ".bmp");
    return files;
}

std::string TrayIconFile(int iconId) {
    return "icon" + std::to_string(iconId) + ".png";
}

// Only builds the name. With scale 2, "main_bg.jpg" has its last dot at 7, so "@2x" goes between
// "main_bg" and ".jpg".
std::string SkinFileAtScale(const std::string& name, int scale) {
    if (scale == 1) return name;
    const std::string suffix = "@" + std::to_string(scale) + "x";
    // The mark goes before the extension of the file's own name, not a dot of its folder.
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // Without an extension the mark goes at the end. In "skin.v2/logo" the last dot lies before
    // the slash and belongs to the folder, so the result is "skin.v2/logo@2x".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace tarnix
