/*
 * Turns what the key assignment dialog shows into one table record, and finds the mouse list row
 * of a key code. The record starts with the page's type and the G-key code, and the page then sets
 * the value and, where needed, replaces either of these. There is no failure result: unusable
 * input becomes row 0 or a default record.
 */
#include "model/assignment_edit.h"

#include <algorithm>

namespace tarnix {
namespace {

std::uint32_t RowIn(int row, int rowCount) {
    return row >= 0 && row < rowCount ? static_cast<std::uint32_t>(row) : 0;
}

}  // namespace

std::optional<int> MouseChoiceRowOf(KeyCode code) {
    const auto* it = std::find(kMouseChoiceKeys.begin(), kMouseChoiceKeys.end(), code);
    if (it == kMouseChoiceKeys.end()) return std::nullopt;
    return static_cast<int>(it - kMouseChoiceKeys.begin());
}

KeyAssignment BuildAssignmentRecord(const AssignmentEditState& state) {
    KeyAssignment record;
    record.type = state.page;
    record.gKeyCode = GKeyCodeOfIndex(state.targetIndex);
    switch (state.page) {
        case AssignKey:
            if (state.mouseMode) {
                // Row 3 gives 353; row 5 is outside the list and gives row 0, which is 369.
                record.value = kMouseChoiceKeys[RowIn(state.mouseRow,
                                                      static_cast<int>(kMouseChoiceKeys.size()))];
            } else {
                record.value = state.capturedCode;
                // A key mapped to itself is a default key.
                if (state.capturedCode == kNoKey ||
                    KeyIndexOf(state.capturedCode) == state.targetIndex) {
                    // Only the type is changed; the captured code stays in `value`.
                    record.type = AssignDefault;
                }
            }
            break;
        case AssignMacro:
            if (state.macroListEmpty) {
                record.type = AssignDefault;
            } else {
                record.value = state.selectedMacroId;
                // A count of 0 is raised to 1.
                record.gKeyCode = std::max<std::uint8_t>(state.cycleCount, 1);
            }
            break;
        case AssignMedia:
            record.value = RowIn(state.mediaRow, kMediaKeyCount);
            break;
        case AssignFunction:
            record.value = RowIn(state.functionRow, kKeyboardFunctionCount);
            break;
        default:
            break;  // other types keep their type, value 0
    }
    return record;
}

}  // namespace tarnix
