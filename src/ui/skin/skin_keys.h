// What the program reads from the Skins folder, window by window: the layout file, the layout
// keys of every control with the picture set its skin button copies from, the state pictures
// and the other pictures each window loads. The main window's keys are made from its control
// tables (main_controls.h). The skin generator checks its layout against this list, so a key the
// program asks for can never be missing from a shipped skin without the build failing.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnix {

enum class SkinWindow { Main, Profile, Composite, Update };

inline constexpr std::array<SkinWindow, 4> kSkinWindows = {
    SkinWindow::Main, SkinWindow::Profile, SkinWindow::Composite, SkinWindow::Update};

enum class SkinKeyUse {
    Button,           // a skin button: hover, press and the other states come from its pictures
    Indicator,        // a skin button that never reacts (disabled or one picture for all states)
    Control,          // a label, list, edit field, slider or picture placed by its rectangle
    PicturePosition,  // only left and top count: where a picture lies in its picture file
    Setting,          // a value of the "SCREEN" section, not a rectangle
};

struct SkinKey {
    std::string section;
    std::string key;
    SkinKeyUse use = SkinKeyUse::Control;
    // The picture set (file name prefix) a skin button or picture position copies from; empty
    // for plain controls and settings.
    std::string pictureSet;
    // True for controls the program never shows and for the links to outside sites: a skin may
    // leave them out, which hides them.
    bool mayBeAbsent = false;
};

// The state pictures of one set: "<prefix>_<state>.jpg" for each state.
struct SkinPictureSet {
    std::string prefix;
    std::vector<std::string> states;
};

inline constexpr const char* kSkinButtonSection = "BUTTONINFO";
inline constexpr const char* kSkinPictureSection = "BUTTONINFO2";
inline constexpr const char* kSkinScreenSection = "SCREEN";
inline constexpr const char* kSkinColorTemplateFile = "UserDengColor_3.userd";
inline constexpr const char* kSkinSettingsFile = "peizhi.ini";
inline constexpr const char* kSkinArrowPictureFile = "Arrow.jpg";
inline constexpr const char* kApplicationIconFile = "tarnix.svg";

// Beside a picture the skin may hold the same picture drawn at twice the size, for screens with
// more than one device pixel to a logical pixel; its name is the one Qt gives such files:
// "main_bg.jpg" and "main_bg@2x.jpg". Layout files give rectangles in 1× units all the same.
inline constexpr int kSkinHighDensityScale = 2;
// The file of a picture drawn at `scale` pixels per unit; at scale 1, the name itself.
std::string SkinFileAtScale(const std::string& name, int scale);

const char* SkinLayoutFileName(SkinWindow window);

// Every key the window reads, in the order it places them.
std::vector<SkinKey> SkinLayoutKeys(SkinWindow window);

std::vector<SkinPictureSet> SkinPictureSets(SkinWindow window);

// File names of all state pictures of the window: its sets, plus the main window's two
// lighting-view pictures. Each has the size of the window's background.
std::vector<std::string> SkinStatePictureFiles(SkinWindow window);

// The pictures of the main window's lighting panel, loaded as bitmaps.
std::vector<std::string> LightingPictureFiles();

// The notification-area icon for an icon id (128 keyboard absent, 141 present, 142 busy):
// "icon128.png" and so on.
std::string TrayIconFile(int iconId);
inline constexpr std::array<int, 3> kTrayIconIds = {128, 141, 142};

}  // namespace tarnix
