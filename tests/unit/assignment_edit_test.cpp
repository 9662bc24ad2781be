/*
 * Checks how the state of the assignment dialog becomes a key record, and how a mouse code is
 * turned back into its row. The cases name just the fields that matter to them and leave the
 * others at their defaults. The chosen page decides which field supplies the record's value, and
 * the target index decides whether a G-key code goes with it.
 */
#include "model/assignment_edit.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

constexpr int kIndexOfA = 30;
constexpr int kIndexOfG1 = 256;

TEST(BuildAssignmentRecord, EachPage) {
    const std::uint16_t g1 = GKeyCodeOfIndex(kIndexOfG1);
    // A zero code would make a G-key's record look like an ordinary key's, and the G1 cases would
    // prove nothing.
    ASSERT_NE(g1, 0);
    struct Case {
        const char* what;
        AssignmentEditState state;
        KeyAssignment record;
    };
    // Index 157 is 128 + 29 while its captured code 285 is 256 + 29, so the default is found by
    // converting, not by comparing the numbers. Mouse mode ignores the captured key, and row 9
    // falls back to 369, the code of row 0. For a macro the G-key field carries the cycle count,
    // here 5; with an empty macro list the record is a default that keeps the G-key code.
    const Case cases[] = {
        {"A on A is the default",
         {.page = AssignKey, .targetIndex = kIndexOfA, .capturedCode = 30},
         {AssignDefault, 0, 30, 0, 0}},
        {"nothing captured", {.page = AssignKey, .targetIndex = kIndexOfA}, {}},
        {"B on A",
         {.page = AssignKey, .targetIndex = kIndexOfA, .capturedCode = 48},
         {AssignKey, 0, 48, 0, 0}},
        {"right Ctrl on its own index",
         {.page = AssignKey, .targetIndex = 157, .capturedCode = 285},
         {AssignDefault, 0, 285, 0, 0}},
        {"mouse row 3 is wheel up",
         {.page = AssignKey,
          .targetIndex = kIndexOfA,
          .mouseMode = true,
          .capturedCode = 48,
          .mouseRow = 3},
         {AssignKey, 0, 353, 0, 0}},
        {"mouse row outside the list",
         {.page = AssignKey, .targetIndex = kIndexOfA, .mouseMode = true, .mouseRow = 9},
         {AssignKey, 0, 369, 0, 0}},
        {"G1 plays a key",
         {.page = AssignKey, .targetIndex = kIndexOfG1, .capturedCode = 30},
         {AssignKey, g1, 30, 0, 0}},
        {"G1 plays macro 7 five times",
         {.page = AssignMacro,
          .targetIndex = kIndexOfG1,
          .macroListEmpty = false,
          .selectedMacroId = 7,
          .cycleCount = 5},
         {AssignMacro, 5, 7, 0, 0}},
        {"no macros",
         {.page = AssignMacro, .targetIndex = kIndexOfG1, .selectedMacroId = 7},
         {AssignDefault, g1, 0, 0, 0}},
        {"media row 5",
         {.page = AssignMedia, .targetIndex = kIndexOfA, .mediaRow = 5},
         {AssignMedia, 0, 5, 0, 0}},
        {"media without a row",
         {.page = AssignMedia, .targetIndex = kIndexOfA, .mediaRow = -1},
         {AssignMedia, 0, 0, 0, 0}},
        {"function 10",
         {.page = AssignFunction, .targetIndex = kIndexOfA, .functionRow = 10},
         {AssignFunction, 0, 10, 0, 0}},
        {"a launch key keeps its type",
         {.page = AssignLaunch, .targetIndex = kIndexOfA, .capturedCode = 48},
         {AssignLaunch, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const KeyAssignment record = BuildAssignmentRecord(c.state);
        // The fields are compared one by one before the whole record so that a failure shows which
        // one differs.
        EXPECT_EQ(record.type, c.record.type) << c.what;
        EXPECT_EQ(record.gKeyCode, c.record.gKeyCode) << c.what;
        EXPECT_EQ(record.value, c.record.value) << c.what;
        EXPECT_EQ(record, c.record) << c.what;
    }
}

TEST(MouseChoiceRowOf, TheFiveMouseKeys) {
    EXPECT_EQ(MouseChoiceRowOf(369), 0);
    EXPECT_EQ(MouseChoiceRowOf(354), 4);
    EXPECT_EQ(MouseChoiceRowOf(30), std::nullopt);
}

}  // namespace
}  // namespace tarnix
