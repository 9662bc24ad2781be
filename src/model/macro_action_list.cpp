/*
 * Keeps an editable copy of one macro's actions: Load copies them in, the edits change rows and
 * selection, and SaveInto writes them back. Between calls the selection is empty or names an
 * existing row, directions are 0 or 1, and there are at most 4000 rows. The unchecked indexing and
 * the copy into the record's fixed array rely on this.
 */
#include "model/macro_action_list.h"

#include <algorithm>

#include "model/key_words.h"

namespace tarnix {
namespace {

constexpr std::uint32_t kDelayStep = 10;

std::uint16_t DirectionOf(std::uint16_t direction) {
    return direction > 1 ? 0 : direction;
}

}  // namespace

// "57" gives 50, "-5" gives 0, and "45000" gives 40000 with `tooLarge` set. The limit is tested on
// the wide number, before the cast could cut it.
DelayText ParseDelayText(std::string_view text) {
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    const long long number = std::max(LeadingNumber(firstLine), 0LL);
    const bool tooLarge = number > kMaxEditedDelay;
    const auto delay = tooLarge ? kMaxEditedDelay : static_cast<std::uint32_t>(number);
    return {delay - delay % kDelayStep, tooLarge};
}

void MacroActionList::Load(const MacroRecord& macro) {
    const std::span<const MacroAction> actions = macro.Actions();
    rows_.assign(actions.begin(), actions.end());
    for (MacroAction& row : rows_)
        row.direction = DirectionOf(row.direction);
    selection_.reset();
}

// The fill clears slots left over from a longer earlier version of the macro.
void MacroActionList::SaveInto(MacroRecord& macro) const {
    std::fill(std::begin(macro.actions), std::end(macro.actions), MacroAction{});
    std::copy(rows_.begin(), rows_.end(), macro.actions);
    macro.actionCount = static_cast<std::uint16_t>(rows_.size());
}

void MacroActionList::Select(std::optional<int> row) {
    selection_ = row && HasRow(*row) ? row : std::nullopt;
}

// With `keepDelay` off, inserting a step of 120 ms after a row of 30 ms leaves that row with 120
// and the new one with 30.
std::optional<int> MacroActionList::Insert(MacroAction action, bool afterSelection,
                                           bool keepDelay) {
    if (Count() >= kMaxMacroActions) return std::nullopt;
    action.direction = DirectionOf(action.direction);
    // Worked out before anything changes; without a usable selection it is the end of the list.
    const int row = afterSelection && selection_ ? *selection_ + 1 : Count();
    if (!keepDelay) {
        if (row == 0) {
            action.delay = 0;
        } else {
            std::swap(action.delay, rows_[static_cast<std::size_t>(row - 1)].delay);
        }
    }
    rows_.insert(rows_.begin() + row, action);
    selection_ = row;
    return row;
}

void MacroActionList::DeleteSelected() {
    if (!selection_) return;
    rows_.erase(rows_.begin() + *selection_);
    selection_.reset();
}

void MacroActionList::Clear() {
    rows_.clear();
    selection_.reset();
}

// A row already at the end it moves towards is taken out and put back in the same place.
void MacroActionList::MoveSelected(Move move) {
    if (!selection_) return;
    const int from = *selection_;
    const int last = Count() - 1;
    int to = from;
    switch (move) {
        case Move::Top:
            to = 0;
            break;
        case Move::Up:
            to = std::max(from - 1, 0);
            break;
        case Move::Down:
            to = std::min(from + 1, last);
            break;
        case Move::Bottom:
            to = last;
            break;
    }
    const MacroAction moved = rows_[static_cast<std::size_t>(from)];
    rows_.erase(rows_.begin() + from);
    // `to` is the index after the removal: moving row 1 of four down erases it and inserts at 2
    // among the remaining three. For Bottom, `to` equals the shortened size, which appends.
    rows_.insert(rows_.begin() + to, moved);
    selection_ = to;
}

void MacroActionList::SetKey(int row, KeyCode key) {
    if (HasRow(row)) rows_[static_cast<std::size_t>(row)].keyCode = key;
}

void MacroActionList::SetDirection(int row, std::uint16_t direction) {
    if (HasRow(row)) rows_[static_cast<std::size_t>(row)].direction = DirectionOf(direction);
}

// Stores the delay as given; limiting and rounding belong to ParseDelayText.
void MacroActionList::SetDelay(int row, std::uint32_t delay) {
    if (HasRow(row)) rows_[static_cast<std::size_t>(row)].delay = delay;
}

}  // namespace tarnix
