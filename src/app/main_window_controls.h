// The main window's own controls and their layout keys in "BUTTONINFO" of the main layout
// file. Key buttons, G-key buttons and Fn come from the key button table.
#pragma once

#include <array>

namespace tarnix {

enum class ControlKind {
    SkinButton,       // placed with its surfaces; normal, over, down, disabled = disabled picture
    ApplyButton,      // a skin button whose selected surface is the disabled picture
    IndicatorButton,  // always disabled; all states normal, selected = over
    PlainControl,     // placed by rectangle only (labels, lists, pictures)
};

struct MainControl {
    int id;
    const char* layoutKey;
    ControlKind kind;
};

namespace control {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kProfiles = 1005;
inline constexpr int kApply = 1006;
inline constexpr int kMacro = 1007;
inline constexpr int kProfileMenu = 1009;
inline constexpr int kLink = 1121;
inline constexpr int kHelp = 1122;
inline constexpr int kMinimize = 1123;
inline constexpr int kClose = 1124;
inline constexpr int kVersion = 1134;
inline constexpr int kProfile1 = 1135;
inline constexpr int kProfile2 = 1136;
inline constexpr int kProfile3 = 1137;
inline constexpr int kDefault = 1138;
inline constexpr int kMenu = 1139;
inline constexpr int kBusy = 1177;
inline constexpr int kLanguageList = 1202;
}  // namespace control

namespace command {
inline constexpr int kOpen = 32771;
inline constexpr int kAbout = 32773;
inline constexpr int kExit = 32774;
inline constexpr int kRestore = 32776;
inline constexpr int kBackup = 32777;
inline constexpr int kFirmwareUpdate = 32780;
inline constexpr int kFirstProfileItem = 9000;
}  // namespace command

inline constexpr std::array<MainControl, 25> kMainControls = {{
    {control::kLink, "TOLVIR_LINK", ControlKind::SkinButton},
    {control::kProfiles, "FUNC_PROFILES", ControlKind::SkinButton},
    {control::kMacro, "FUNC_MACRO", ControlKind::SkinButton},
    {control::kOk, "CONTROL_OK", ControlKind::SkinButton},
    {control::kCancel, "CONTROL_CANCEL", ControlKind::SkinButton},
    {control::kHelp, "CONTROL_HELP", ControlKind::SkinButton},
    {control::kClose, "CONTROL_CLOSE", ControlKind::SkinButton},
    {control::kMinimize, "CONTROL_MINIMIZE", ControlKind::SkinButton},
    {control::kMenu, "CONTROL_MENU", ControlKind::SkinButton},
    {control::kApply, "CONTROL2_APPLY", ControlKind::ApplyButton},
    {1125, "LOCK_CAPS", ControlKind::IndicatorButton},
    {1126, "LOCK_NUM", ControlKind::IndicatorButton},
    {1127, "LOCK_SCROLL", ControlKind::IndicatorButton},
    {1128, "LOCK_AB", ControlKind::IndicatorButton},
    {1129, "FLIP_0", ControlKind::ApplyButton},
    {1130, "FLIP_1", ControlKind::ApplyButton},
    {1131, "FLIP_2", ControlKind::ApplyButton},
    {control::kVersion, "TOLVIR_VER", ControlKind::IndicatorButton},
    {control::kProfile1, "FUNC_PROFILE1", ControlKind::SkinButton},
    {control::kProfile2, "FUNC_PROFILE2", ControlKind::SkinButton},
    {control::kProfile3, "FUNC_PROFILE3", ControlKind::SkinButton},
    {control::kDefault, "FUNC_DEFAULT", ControlKind::SkinButton},
    {control::kBusy, "CONTROL_JDTStatic", ControlKind::PlainControl},
    {control::kLanguageList, "CONTROL_LangCombo", ControlKind::PlainControl},
    {1204, "CONTROL_UsbStatic", ControlKind::PlainControl},
}};

}  // namespace tarnix
