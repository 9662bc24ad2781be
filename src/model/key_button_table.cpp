#include "model/key_button_table.h"

#include <cstdio>

namespace tarnix {
namespace {

constexpr std::array<KeyButton, kKeyButtonCount> kKeyButtons = {{
    {1058, 30, 64},    // A
    {1075, 48, 90},    // B
    {1073, 46, 88},    // C
    {1060, 32, 66},    // D
    {1046, 18, 45},    // E
    {1061, 33, 67},    // F
    {1062, 34, 68},    // G
    {1063, 35, 69},    // H
    {1051, 23, 50},    // I
    {1064, 36, 70},    // J
    {1065, 37, 71},    // K
    {1066, 38, 72},    // L
    {1077, 50, 92},    // M
    {1076, 49, 91},    // N
    {1052, 24, 51},    // O
    {1053, 25, 52},    // P
    {1044, 16, 43},    // Q
    {1047, 19, 46},    // R
    {1059, 31, 65},    // S
    {1048, 20, 47},    // T
    {1050, 22, 49},    // U
    {1074, 47, 89},    // V
    {1045, 17, 44},    // W
    {1072, 45, 87},    // X
    {1049, 21, 48},    // Y
    {1071, 44, 86},    // Z
    {1030, 2, 22},     // 1
    {1031, 3, 23},     // 2
    {1032, 4, 24},     // 3
    {1033, 5, 25},     // 4
    {1034, 6, 26},     // 5
    {1035, 7, 27},     // 6
    {1036, 8, 28},     // 7
    {1037, 9, 29},     // 8
    {1038, 10, 30},    // 9
    {1039, 11, 31},    // 0
    {1070, 28, 55},    // Enter
    {1022, 1, 0},      // Esc
    {1043, 14, 34},    // Backspace
    {1056, 15, 42},    // Tab
    {1090, 57, 108},   // Space
    {1040, 12, 32},    // minus
    {1041, 13, 33},    // equals
    {1054, 26, 53},    // left bracket
    {1055, 27, 54},    // right bracket
    {1042, 43, 76},    // backslash
    {1067, 39, 73},    // semicolon
    {1068, 40, 74},    // apostrophe
    {1029, 41, 21},    // grave accent
    {1078, 51, 93},    // comma
    {1079, 52, 94},    // full stop
    {1080, 53, 95},    // slash
    {1010, 59, 1},     // F1
    {1011, 60, 2},     // F2
    {1012, 61, 3},     // F3
    {1013, 62, 4},     // F4
    {1014, 63, 5},     // F5
    {1015, 64, 6},     // F6
    {1023, 65, 7},     // F7
    {1024, 66, 8},     // F8
    {1025, 67, 9},     // F9
    {1026, 68, 10},    // F10
    {1027, 87, 11},    // F11
    {1028, 88, 12},    // F12
    {1091, 311, 14},   // Print Screen
    {1093, 69, 16},    // Pause
    {1094, 338, 35},   // Insert
    {1097, 339, 56},   // Delete
    {1095, 327, 36},   // Home
    {1098, 335, 57},   // End
    {1096, 329, 37},   // Page Up
    {1099, 337, 58},   // Page Down
    {1103, 328, 99},   // Up
    {1101, 336, 120},  // Down
    {1100, 331, 119},  // Left
    {1102, 333, 121},  // Right
    {1092, 70, 15},    // Scroll Lock
    {1069, 58, 63},    // Caps Lock
    {1088, 349, 111},  // Menu
    {1083, 29, 105},   // left Ctrl
    {1089, 285, 113},  // right Ctrl
    {1082, 42, 84},    // left Shift
    {1081, 54, 97},    // right Shift
    {1085, 56, 107},   // left Alt
    {1086, 312, 109},  // right Alt
    {1084, 347, 106},  // left Windows
    {1087, 348, 112},  // right Windows
    {1115, 79, 101},   // keypad 1
    {1116, 80, 102},   // keypad 2
    {1117, 81, 103},   // keypad 3
    {1112, 75, 80},    // keypad 4
    {1113, 76, 81},    // keypad 5
    {1114, 77, 82},    // keypad 6
    {1108, 71, 59},    // keypad 7
    {1109, 72, 60},    // keypad 8
    {1110, 73, 61},    // keypad 9
    {1120, 82, 123},   // keypad 0
    {1104, 325, 38},   // Num Lock
    {1118, 284, 104},  // keypad Enter
    {1119, 83, 124},   // keypad full stop
    {1105, 309, 39},   // keypad slash
    {1106, 55, 40},    // keypad asterisk
    {1107, 74, 41},    // keypad minus
    {1111, 78, 62},    // keypad plus
    {1199, 86, 85},    // extra key K45
    {1200, 115, 96},   // extra key K56
}};

}  // namespace

const std::array<KeyButton, kKeyButtonCount>& KeyButtonTable() {
    return kKeyButtons;
}

std::string LayoutKeyOf(const KeyButton& button) {
    char key[16];
    std::snprintf(key, sizeof key, "KEY_%03X", static_cast<unsigned>(RecordIndexOf(button)));
    return key;
}

int GKeyControlId(int n) {
    return n <= 5 ? 999 + n : 1134 + n;
}

std::string GKeyLayoutKey(int n) {
    return "FUNC_G" + std::to_string(n);
}

std::optional<int> KeyButtonRowOf(int controlId) {
    for (int row = 0; row < kKeyButtonCount; ++row) {
        if (kKeyButtons[static_cast<std::size_t>(row)].controlId == controlId) return row;
    }
    return std::nullopt;
}

}  // namespace tarnix
