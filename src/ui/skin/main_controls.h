// The main window's own controls with their layout keys in "BUTTONINFO" of the main layout file,
// and the keys the skin carries for the window besides. The window places its controls from
// these tables and the skin's key list for the main window is made from them, so that what the
// window reads and what a skin must hold are written down once. Key buttons, G-key buttons and Fn
// come from the key button table; they and the decorations below make the keyboard picture.
#pragma once

#include <array>

namespace tarnix {

enum class ControlKind {
    SkinButton,   // placed with its surfaces; normal, over, down, disabled = disabled picture
    ApplyButton,  // a skin button whose selected surface is the disabled picture
    // Placed as the Apply button, but the keyboard picture gives it the normal picture in every
    // state but the selected one: the skin draws it without a hover look.
    SwitchBracket,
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
inline constexpr int kTest = 1008;  // never visible; reached only by a command sent to the window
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
inline constexpr int kModeList = 1146;
inline constexpr int kBusy = 1177;
inline constexpr int kLanguageList = 1202;
}  // namespace control

inline constexpr std::array<MainControl, 20> kMainControls = {{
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
    {control::kVersion, "TOLVIR_VER", ControlKind::IndicatorButton},
    {control::kProfile1, "FUNC_PROFILE1", ControlKind::SkinButton},
    {control::kProfile2, "FUNC_PROFILE2", ControlKind::SkinButton},
    {control::kProfile3, "FUNC_PROFILE3", ControlKind::SkinButton},
    {control::kDefault, "FUNC_DEFAULT", ControlKind::SkinButton},
    {control::kBusy, "CONTROL_JDTStatic", ControlKind::PlainControl},
    {control::kLanguageList, "CONTROL_LangCombo", ControlKind::PlainControl},
}};

// The keyboard picture's decorations: the G-key bank indicator and the top-row switch with its
// bracket. The keyboard picture places them with the keys.
inline constexpr std::array<MainControl, 4> kKeyboardDecorations = {{
    {1128, "LOCK_AB", ControlKind::IndicatorButton},
    {1129, "FLIP_0", ControlKind::SwitchBracket},
    {1130, "FLIP_1", ControlKind::ApplyButton},
    {1131, "FLIP_2", ControlKind::ApplyButton},
}};

// Controls of the window that are never visible, and the links to outside sites, which this
// program does not offer: the window makes none of them, and a skin may leave them out.
inline constexpr MainControl kUnshownMainControls[] = {
    {1144, "FUNC_SWITCH", ControlKind::SkinButton},
    {1219, "CONTROL_Network", ControlKind::PlainControl},
    {1220, "CONTROL_Facebook", ControlKind::PlainControl},
    {1221, "CONTROL_twitter", ControlKind::PlainControl},
    {1207, "CONTROL_RGBStatic", ControlKind::PlainControl},
    {1211, "CONTROL_Color1", ControlKind::PlainControl},
    {1212, "CONTROL_Color2", ControlKind::PlainControl},
    {1213, "CONTROL_Color3", ControlKind::PlainControl},
    {1214, "CONTROL_Color4", ControlKind::PlainControl},
    {1215, "CONTROL_Color5", ControlKind::PlainControl},
    {1216, "CONTROL_Color6", ControlKind::PlainControl},
    {1217, "CONTROL_Color7", ControlKind::PlainControl},
    {1218, "CONTROL_Color8", ControlKind::PlainControl},
};

// The lighting view's controls and the report-rate buttons. They are placed with the window and
// stay hidden until the lighting page drives them.
enum class LightingWidget { Label, List, Slider, Picture, ColorButton, Edit, SkinButton };

struct LightingControl {
    int id;
    const char* layoutKey;
    LightingWidget widget;
    const char* lightTextKey;  // label text from the "LIGHT" section, set with every language
    // Hidden whenever a lighting mode is chosen, so a skin may leave it out.
    bool hiddenByModes = false;
};

inline constexpr LightingControl kLightingControls[] = {
    {1204, "CONTROL_UsbStatic", LightingWidget::Label, "Usb"},
    {1147, "FUNC_REPORT1", LightingWidget::SkinButton, nullptr},
    {1168, "FUNC_REPORT2", LightingWidget::SkinButton, nullptr},
    {1169, "FUNC_REPORT3", LightingWidget::SkinButton, nullptr},
    {1170, "FUNC_REPORT4", LightingWidget::SkinButton, nullptr},
    {1208, "COLOR_R", LightingWidget::Edit, nullptr},
    {1209, "COLOR_G", LightingWidget::Edit, nullptr},
    {1210, "COLOR_B", LightingWidget::Edit, nullptr},
    {1171, "CONTROL_DengStatic", LightingWidget::Label, "Deng"},
    {1167, "CONTROL_DengStaPic", LightingWidget::Picture, nullptr},
    {control::kModeList, "CONTROL_XGcombox", LightingWidget::List, nullptr},
    {1172, "CONTROL_LightStatic", LightingWidget::Label, "Light"},
    {1178, "CONTROL_LightSlider", LightingWidget::Slider, nullptr},
    {1166, "CONTROL_SpeedStatic", LightingWidget::Label, "Speed"},
    {1179, "CONTROL_SpeedSlider", LightingWidget::Slider, nullptr},
    {1148, "CONTROL_BLFXStatic", LightingWidget::Label, "FX"},
    {1149, "CONTROL_BLFXLStaPic", LightingWidget::Picture, nullptr},
    {1150, "CONTROL_BLFXRStaPic", LightingWidget::Picture, nullptr},
    {1154, "CONTROL_HXysStatic", LightingWidget::Label, "Color"},
    {1155, "CONTROL_HXysButton", LightingWidget::ColorButton, nullptr},
    {1173, "CONTROL_HXsjsStatic", LightingWidget::Label, "DC"},
    {1156, "CONTROL_HXsjsStaPic", LightingWidget::Picture, nullptr},
    {1151, "CONTROL_FYYSStatic", LightingWidget::Label, "Color"},
    {1152, "CONTROL_FYYSButton", LightingWidget::ColorButton, nullptr},
    {1176, "CONTROL_FYSJSStatic", LightingWidget::Label, "DC"},
    {1175, "CONTROL_FYSJSStaPic", LightingWidget::Picture, nullptr},
    {1194, "CONTROL_HONGPIC", LightingWidget::Picture, nullptr},
    {1195, "CONTROL_HUANGPIC", LightingWidget::Picture, nullptr},
    {1196, "CONTROL_LVPIC", LightingWidget::Picture, nullptr},
    {1197, "CONTROL_LANPIC", LightingWidget::Picture, nullptr},
    {1159, "CONTROL_USERysStatic", LightingWidget::Label, "Color"},
    {1160, "CONTROL_USERysButton", LightingWidget::ColorButton, nullptr},
    {1161, "CONTROL_USERjsStatic", LightingWidget::Label, "JColor"},
    {1162, "CONTROL_USERjsButton", LightingWidget::ColorButton, nullptr},
    {1163, "CONTROL_USERgjStatic", LightingWidget::Label, "Tool"},
    {1164, "CONTROL_USERgjStaPic1", LightingWidget::Picture, nullptr},
    {1165, "CONTROL_USERgjStaPic2", LightingWidget::Picture, nullptr},
    {1198, "CONTROL_umCombo", LightingWidget::List, nullptr},
    {1157, "CONTROL_JTysStatic", LightingWidget::Label, nullptr, true},
    {1158, "CONTROL_JTysButton", LightingWidget::ColorButton, nullptr, true},
    {1180, "CONTROL_FYCFStatic", LightingWidget::Label, nullptr, true},
    {1181, "CONTROL_FYdjcfStatic", LightingWidget::Label, nullptr, true},
    {1182, "CONTROL_FYggcfStatc", LightingWidget::Label, nullptr, true},
    {1183, "CONTROL_FYdjcfStaPic", LightingWidget::Picture, nullptr, true},
    {1184, "CONTROL_FYggcfStaPic", LightingWidget::Picture, nullptr, true},
    {1185, "CONTROL_TSysStatic", LightingWidget::Label, nullptr, true},
    {1186, "CONTROL_TSysButton", LightingWidget::ColorButton, nullptr, true},
    {1187, "CONTROL_TSsjsStatic", LightingWidget::Label, nullptr, true},
    {1188, "CONTROL_TSsjsStaPic", LightingWidget::Picture, nullptr, true},
    {1189, "CONTROL_CDysStatic", LightingWidget::Label, nullptr, true},
    {1190, "CONTROL_CDysButton", LightingWidget::ColorButton, nullptr, true},
    {1191, "CONTROL_CDsjsStatic", LightingWidget::Label, nullptr, true},
    {1192, "CONTROL_CDsjsStaPic", LightingWidget::Picture, nullptr, true},
};

// Where the lighting view moves its direction label and pictures (1148-1150) for the modes
// whose direction choice looks different.
inline constexpr const char* kLightingDirectionPlaces[] = {
    "CONTROL_BLFXStatic2", "CONTROL_BLFXLStaPic2", "CONTROL_BLFXRStaPic2",
    "CONTROL_BLFXStatic3", "CONTROL_BLFXLStaPic3", "CONTROL_BLFXRStaPic3"};

}  // namespace tarnix
