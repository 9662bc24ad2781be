#include "layout/keyboard_geometry.h"

#include <stdexcept>

#include "model/key_button_table.h"

namespace tarnix::skingen {
namespace {

constexpr int kUnit = 48;
constexpr int kCasePadding = 28;    // left and right of the keys inside the case
constexpr int kTopBezel = 36;       // indicators and the top-row switch live here
constexpr int kRowGap = 16;         // between the function row and the main rows
constexpr int kBottomPadding = 24;  // below the bottom row
constexpr int kCaseWidth = 1232;

// Block origins in quarter units: the G column, the main block, navigation, numpad.
constexpr int kMainBlock = 6;  // 1.5 units
constexpr int kNavBlock = 68;  // 17 units
constexpr int kPadBlock = 82;  // 20.5 units

// One key in quarter units: column from the left of the G column, width, row (0 = function
// row), height in rows.
struct Cell {
    int controlId;
    int column;
    int row;
    int width = 4;
    int height = 1;
};

// clang-format off
constexpr Cell kCells[] = {
    // Function row.
    {1022, kMainBlock, 0},
    {1010, kMainBlock + 8, 0}, {1011, kMainBlock + 12, 0}, {1012, kMainBlock + 16, 0},
    {1013, kMainBlock + 20, 0}, {1014, kMainBlock + 26, 0}, {1015, kMainBlock + 30, 0},
    {1023, kMainBlock + 34, 0}, {1024, kMainBlock + 38, 0}, {1025, kMainBlock + 44, 0},
    {1026, kMainBlock + 48, 0}, {1027, kMainBlock + 52, 0}, {1028, kMainBlock + 56, 0},
    {1091, kNavBlock, 0}, {1092, kNavBlock + 4, 0}, {1093, kNavBlock + 8, 0},
    // Number row.
    {1029, kMainBlock, 1}, {1030, kMainBlock + 4, 1}, {1031, kMainBlock + 8, 1},
    {1032, kMainBlock + 12, 1}, {1033, kMainBlock + 16, 1}, {1034, kMainBlock + 20, 1},
    {1035, kMainBlock + 24, 1}, {1036, kMainBlock + 28, 1}, {1037, kMainBlock + 32, 1},
    {1038, kMainBlock + 36, 1}, {1039, kMainBlock + 40, 1}, {1040, kMainBlock + 44, 1},
    {1041, kMainBlock + 48, 1}, {1043, kMainBlock + 52, 1, 8},
    // Top letter row; Enter spans two rows.
    {1056, kMainBlock, 2, 6}, {1044, kMainBlock + 6, 2}, {1045, kMainBlock + 10, 2},
    {1046, kMainBlock + 14, 2}, {1047, kMainBlock + 18, 2}, {1048, kMainBlock + 22, 2},
    {1049, kMainBlock + 26, 2}, {1050, kMainBlock + 30, 2}, {1051, kMainBlock + 34, 2},
    {1052, kMainBlock + 38, 2}, {1053, kMainBlock + 42, 2}, {1054, kMainBlock + 46, 2},
    {1055, kMainBlock + 50, 2}, {1070, kMainBlock + 54, 2, 6, 2},
    // Home row; the key left of Enter is three quarters wide so Enter stays a rectangle.
    {1069, kMainBlock, 3, 7}, {1058, kMainBlock + 7, 3}, {1059, kMainBlock + 11, 3},
    {1060, kMainBlock + 15, 3}, {1061, kMainBlock + 19, 3}, {1062, kMainBlock + 23, 3},
    {1063, kMainBlock + 27, 3}, {1064, kMainBlock + 31, 3}, {1065, kMainBlock + 35, 3},
    {1066, kMainBlock + 39, 3}, {1067, kMainBlock + 43, 3}, {1068, kMainBlock + 47, 3},
    {1042, kMainBlock + 51, 3, 3},
    // Bottom letter row with the extra keys beside both Shift keys.
    {1082, kMainBlock, 4, 5}, {1199, kMainBlock + 5, 4}, {1071, kMainBlock + 9, 4},
    {1072, kMainBlock + 13, 4}, {1073, kMainBlock + 17, 4}, {1074, kMainBlock + 21, 4},
    {1075, kMainBlock + 25, 4}, {1076, kMainBlock + 29, 4}, {1077, kMainBlock + 33, 4},
    {1078, kMainBlock + 37, 4}, {1079, kMainBlock + 41, 4}, {1080, kMainBlock + 45, 4},
    {1200, kMainBlock + 49, 4}, {1081, kMainBlock + 53, 4, 7},
    // Space row.
    {1083, kMainBlock, 5, 5}, {1084, kMainBlock + 5, 5, 5}, {1085, kMainBlock + 10, 5, 5},
    {1090, kMainBlock + 15, 5, 20}, {1086, kMainBlock + 35, 5, 5}, {1087, kMainBlock + 40, 5, 5},
    {kFnControlId, kMainBlock + 45, 5, 5}, {1088, kMainBlock + 50, 5, 5},
    {1089, kMainBlock + 55, 5, 5},
    // Navigation cluster.
    {1094, kNavBlock, 1}, {1095, kNavBlock + 4, 1}, {1096, kNavBlock + 8, 1},
    {1097, kNavBlock, 2}, {1098, kNavBlock + 4, 2}, {1099, kNavBlock + 8, 2},
    {1103, kNavBlock + 4, 4}, {1100, kNavBlock, 5}, {1101, kNavBlock + 4, 5},
    {1102, kNavBlock + 8, 5},
    // Numpad.
    {1104, kPadBlock, 1}, {1105, kPadBlock + 4, 1}, {1106, kPadBlock + 8, 1},
    {1107, kPadBlock + 12, 1}, {1108, kPadBlock, 2}, {1109, kPadBlock + 4, 2},
    {1110, kPadBlock + 8, 2}, {1111, kPadBlock + 12, 2, 4, 2}, {1112, kPadBlock, 3},
    {1113, kPadBlock + 4, 3}, {1114, kPadBlock + 8, 3}, {1115, kPadBlock, 4},
    {1116, kPadBlock + 4, 4}, {1117, kPadBlock + 8, 4}, {1118, kPadBlock + 12, 4, 4, 2},
    {1120, kPadBlock, 5, 8}, {1119, kPadBlock + 8, 5},
};
// clang-format on

class Placer {
  public:
    Placer(int left, int top) : keysLeft_(left + kCasePadding), rowsTop_(top + kTopBezel) {}

    int X(int quarters) const { return keysLeft_ + quarters * kUnit / 4; }
    int Y(int row) const {
        return row == 0 ? rowsTop_ : rowsTop_ + kUnit + kRowGap + (row - 1) * kUnit;
    }
    Rect CellRect(const Cell& cell) const {
        return {X(cell.column), Y(cell.row), cell.width * kUnit / 4, cell.height * kUnit};
    }
    // The nine G-keys share the height from the function row to the bottom row.
    Rect GKeyRect(int n) const {
        const int span = Y(5) + kUnit - Y(0);
        const int top = Y(0) + (n - 1) * span / kGKeyButtonCount;
        const int bottom = Y(0) + n * span / kGKeyButtonCount;
        return {X(0), top, kUnit, bottom - top};
    }

  private:
    int keysLeft_;
    int rowsTop_;
};

const Cell& CellOf(int controlId) {
    for (const Cell& cell : kCells) {
        if (cell.controlId == controlId) return cell;
    }
    throw std::logic_error("no keyboard cell for control " + std::to_string(controlId));
}

}  // namespace

KeyboardGeometry MakeKeyboardGeometry(int left, int top) {
    const Placer placer(left, top);
    KeyboardGeometry geometry;
    geometry.unit = kUnit;
    const int height = kTopBezel + 6 * kUnit + kRowGap + kBottomPadding;
    geometry.frame = {left, top, kCaseWidth, height};
    geometry.functionRow = {placer.X(kMainBlock), placer.Y(0),
                            placer.X(kNavBlock + 12) - placer.X(kMainBlock), kUnit};
    geometry.numpadTop = {placer.X(kPadBlock), placer.Y(0), 4 * kUnit, kUnit};
    for (int n = 1; n <= kGKeyButtonCount; ++n) {
        geometry.caps.push_back(
            {GKeyLayoutKey(n), CapKind::GKey, kNoKey, kGKeyKeyPosition, n, placer.GKeyRect(n)});
    }
    for (const KeyButton& button : KeyButtonTable()) {
        geometry.caps.push_back({LayoutKeyOf(button), CapKind::Key, button.keyCode,
                                 button.keyPosition, 0, placer.CellRect(CellOf(button.controlId))});
    }
    geometry.caps.push_back(
        {"KEY_FN", CapKind::Fn, kNoKey, kFnKeyPosition, 0, placer.CellRect(CellOf(kFnControlId))});
    return geometry;
}

}  // namespace tarnix::skingen
