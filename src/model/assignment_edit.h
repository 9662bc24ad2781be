// The record that the key assignment dialog writes for its key when the user presses OK, made
// from what its pages show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/key_assignment.h"

namespace tarnix {

// The rows of the key page's mouse choice list: left, right and middle button, wheel up, down.
inline constexpr std::array<KeyCode, 5> kMouseChoiceKeys = {369, 370, 371, 353, 354};

// The mouse choice row that shows `code`, nothing for a key of the keyboard.
std::optional<int> MouseChoiceRowOf(KeyCode code);

struct AssignmentEditState {
    AssignmentType page = AssignDefault;  // the type being edited (0, 2, 4, 7, 8, or as read)
    int targetIndex = 0;                  // the key's record index within its layer, 0..511
    bool mouseMode = false;               // key page: the mouse choice rather than a captured key
    KeyCode capturedCode = kNoKey;        // key page, keyboard mode; 0 when none was captured
    int mouseRow = 0;                     // key page, mouse mode: row of kMouseChoiceKeys
    bool macroListEmpty = true;           // macro page: the working list has no macro
    std::uint16_t selectedMacroId = 0;    // macro page: MacroIdAt of the selected macro
    std::uint8_t cycleCount = 1;          // macro page: the cycle box (CycleCountFromText)
    int mediaRow = 0;                     // multimedia page: row of MediaKeyTable
    int functionRow = 0;                  // function page: 0..10
};

// The 16-byte record: the page's type, the key's G-key code in the +2 field for a G-key (a
// macro's cycle count instead when it plays one), and the page's value. A key page without a
// captured key, or with the key itself captured, and a macro page without macros give the
// default (type 0). A list row outside its list is taken as row 0.
KeyAssignment BuildAssignmentRecord(const AssignmentEditState& state);

}  // namespace tarnix
