// The steps of the macro being edited, as the macro editor's step list shows them: one row per
// action (key, press or release, the pause in ms after it), at most 4000 rows, and the selected
// row. The recorder inserts into it; the editor's buttons and in-place edits change it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/macro.h"

namespace tarnix {

// The largest delay that a step's delay cell takes; the keyboard counts delays in 10 ms units.
inline constexpr std::uint32_t kMaxEditedDelay = 40000;

struct DelayText {
    std::uint32_t delay = 0;  // 0..40000, a multiple of 10
    bool tooLarge = false;    // the text said more than 40000: tell the user
};

// What a delay cell's text stands for: its first line read as a decimal number (as atoi reads
// it; 0 when it holds none), at most 40000, rounded down to a multiple of 10.
DelayText ParseDelayText(std::string_view text);

class MacroActionList {
  public:
    enum class Move { Top, Up, Down, Bottom };

    // The rows of `macro`'s actions, each keeping its own delay; nothing selected.
    void Load(const MacroRecord& macro);
    // The rows become `macro`'s actions and action count (later action slots zero); the other
    // fields of the record stay.
    void SaveInto(MacroRecord& macro) const;

    std::span<const MacroAction> Rows() const { return rows_; }
    int Count() const { return static_cast<int>(rows_.size()); }
    std::optional<int> Selection() const { return selection_; }
    // A row outside the list selects nothing.
    void Select(std::optional<int> row);

    // Inserts a step and selects it: at the end, or after the selected row when `afterSelection`
    // is set and a row is selected. With `keepDelay` the step keeps its delay. Without, each
    // row's delay is the pause that follows it, which a recording learns only with the next
    // keystroke: the row before the new one takes the new delay, and the new row takes the
    // delay that row had (0 when it is the first row). A direction above 1 is taken as a press.
    // The list holds 4000 rows: a 4001st is not inserted (nothing then).
    std::optional<int> Insert(MacroAction action, bool afterSelection, bool keepDelay);

    // Removes the selected row (the other rows keep their delays); nothing is selected after.
    void DeleteSelected();
    void Clear();
    // Moves the selected row with its action and delay; the selection follows it, and a move
    // beyond an end leaves it at that end.
    void MoveSelected(Move move);

    // In-place edits of one row; a row outside the list changes nothing.
    void SetKey(int row, KeyCode key);
    void SetDirection(int row, std::uint16_t direction);  // above 1 is taken as a press
    void SetDelay(int row, std::uint32_t delay);

  private:
    bool HasRow(int row) const { return row >= 0 && row < Count(); }

    std::vector<MacroAction> rows_;
    std::optional<int> selection_;
};

}  // namespace tarnix
