/*
 * Checks the list of macro steps behind the editor: inserting, moving, deleting, editing, and
 * loading from and saving to a MacroRecord, plus the parser for typed delays. A row's delay is the
 * pause after its step, which is why an insert may have to pass delays between neighbouring rows.
 * The selection decides where inserts land and which row is moved or deleted, so most tests set it
 * first. Load and SaveInto are the two ends of the path between list and record.
 */
#include "model/macro_action_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnix {
namespace {

using Rows = std::vector<MacroAction>;

// The copy into the record's fixed array is unchecked, so `rows` may hold at most kMaxMacroActions
// entries.
MacroActionList ListOf(const Rows& rows) {
    MacroRecord macro;
    macro.actionCount = static_cast<std::uint16_t>(rows.size());
    std::copy(rows.begin(), rows.end(), macro.actions);
    MacroActionList list;
    list.Load(macro);
    return list;
}

Rows RowsOf(const MacroActionList& list) {
    return Rows(list.Rows().begin(), list.Rows().end());
}

TEST(MacroActionList, InsertedDelaysMoveToTheRowBefore) {
    MacroActionList list = ListOf({{10, 30, 0}, {20, 30, 1}, {30, 48, 0}});
    list.Select(0);
    // The new step arrives with the pause that came before it. Row 0 therefore takes the new 5,
    // and the new row takes over row 0's old 10, so the pause ahead of key 30's release is kept.
    EXPECT_EQ(list.Insert({5, 31, 0}, true, false), 1);
    EXPECT_EQ(RowsOf(list), (Rows{{5, 30, 0}, {10, 31, 0}, {20, 30, 1}, {30, 48, 0}}))
        << "after the selected row, which takes the new delay";
    EXPECT_EQ(list.Selection(), 1) << "the new row is selected";

    list.Select(std::nullopt);
    // Without a selection the row is appended: the last row's delay of 30 goes to the new row and
    // 7 replaces it.
    list.Insert({7, 32, 1}, true, false);
    EXPECT_EQ(RowsOf(list).back(), (MacroAction{30, 32, 1})) << "at the end without a selection";
    EXPECT_EQ(RowsOf(list)[3].delay, 7u);

    MacroActionList empty;
    empty.Insert({99, 30, 0}, true, false);
    EXPECT_EQ(RowsOf(empty), (Rows{{0, 30, 0}})) << "a first row has no row before it";

    MacroActionList kept = ListOf({{10, 30, 0}});
    kept.Select(0);
    kept.Insert({99, 31, 5}, false, true);
    EXPECT_EQ(RowsOf(kept), (Rows{{10, 30, 0}, {99, 31, 0}}))
        << "keepDelay keeps both delays; afterSelection off appends; direction 5 is a press";
}

TEST(MacroActionList, HoldsAtMost4000Rows) {
    // One place is left, so the first insert lands at index 3999. The second returns nullopt and
    // leaves the list as it was.
    MacroActionList list = ListOf(Rows(kMaxMacroActions - 1, MacroAction{10, 30, 0}));
    EXPECT_EQ(list.Insert({20, 31, 0}, false, true), kMaxMacroActions - 1);
    EXPECT_EQ(list.Insert({20, 32, 0}, false, true), std::nullopt);
    EXPECT_EQ(list.Count(), kMaxMacroActions);
    EXPECT_EQ(RowsOf(list).back().keyCode, 31) << "the 4001st step is dropped";
}

TEST(MacroActionList, MovesStopAtTheEnds) {
    using Move = MacroActionList::Move;
    struct Case {
        int selected;
        Move move;
        std::vector<KeyCode> order;
        int selectedAfter;
    };
    // Top and Bottom shift the rows in between instead of swapping two rows: moving row 2 to the
    // top gives 3, 1, 2. The selection follows the moved row.
    const Case cases[] = {
        {0, Move::Up, {1, 2, 3}, 0},   {0, Move::Top, {1, 2, 3}, 0},
        {2, Move::Down, {1, 2, 3}, 2}, {2, Move::Bottom, {1, 2, 3}, 2},
        {1, Move::Up, {2, 1, 3}, 0},   {1, Move::Down, {1, 3, 2}, 2},
        {2, Move::Top, {3, 1, 2}, 0},  {0, Move::Bottom, {2, 3, 1}, 2},
    };
    for (const Case& c : cases) {
        // Each delay is ten times its key code, so a delay that came loose from its row would
        // show.
        MacroActionList list = ListOf({{10, 1, 0}, {20, 2, 0}, {30, 3, 1}});
        list.Select(c.selected);
        list.MoveSelected(c.move);
        std::vector<KeyCode> order;
        for (const MacroAction& row : list.Rows()) {
            order.push_back(row.keyCode);
            EXPECT_EQ(row.delay, row.keyCode * 10u) << "a row moves with its delay";
        }
        EXPECT_EQ(order, c.order) << c.selected << " " << static_cast<int>(c.move);
        EXPECT_EQ(list.Selection(), c.selectedAfter);
    }
}

TEST(MacroActionList, DeleteEditAndSave) {
    MacroActionList list = ListOf({{10, 1, 0}, {20, 2, 0}, {30, 3, 1}});
    list.Select(1);
    // Deleting clears the selection, so a second delete needs a new Select.
    list.DeleteSelected();
    EXPECT_EQ(RowsOf(list), (Rows{{10, 1, 0}, {30, 3, 1}})) << "the others keep their delays";
    EXPECT_EQ(list.Selection(), std::nullopt);
    list.SetKey(0, 30);
    list.SetDirection(0, 1);
    list.SetDelay(1, 40);
    list.SetDelay(2, 99);  // no such row
    EXPECT_EQ(RowsOf(list), (Rows{{10, 30, 1}, {40, 3, 1}}));

    MacroRecord macro;
    macro.cycleCount = 9;
    // The record starts with more steps than the list has, so saving must also clear the leftover
    // in slot 2. The cycle count is not part of the list and stays 9.
    macro.actionCount = 3;
    macro.actions[2] = {5, 5, 0};
    list.SaveInto(macro);
    EXPECT_EQ(macro.actionCount, 2);
    EXPECT_EQ(macro.actions[1], (MacroAction{40, 3, 1}));
    EXPECT_EQ(macro.actions[2], MacroAction{}) << "slots beyond the count are 0";
    EXPECT_EQ(macro.cycleCount, 9);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ParseDelayText, FirstLineDigitsAtMost40000InTens) {
    struct Case {
        std::string text;
        std::uint32_t delay;
        bool tooLarge;
    };
    // Leading blanks are skipped and reading stops at the first other non-digit, so "-50" gives 0
    // and the second line is never seen. The limit is tested before rounding down to tens: 40001
    // is reported as too large, although it would round to 40000.
    const Case cases[] = {
        {"12345", 12340, false},
        {"50000", 40000, true},
        {"40000", 40000, false},
        {"40001", 40000, true},
        {"9", 0, false},
        {"", 0, false},
        {"abc", 0, false},
        {"-50", 0, false},
        {" 25x", 20, false},
        {"15\n99999", 10, false},
        {std::string(300, '9'), 40000, true},
        {"4294967296", 40000, true},  // one more than 32 bits hold
    };
    for (const Case& c : cases) {
        const DelayText parsed = ParseDelayText(c.text);
        EXPECT_EQ(parsed.delay, c.delay) << c.text;
        EXPECT_EQ(parsed.tooLarge, c.tooLarge) << c.text;
    }
}

}  // namespace
}  // namespace tarnix
