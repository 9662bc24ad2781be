// The edits of the key assignments and macros made since the last Apply, for undo and redo.
// Each entry is the configuration's assignments, texts and macros as they were before one edit;
// a macro list that an edit left alone is shared with the entry before, not copied again.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "model/keyboard_config.h"

namespace tarnix {

class ConfigHistory {
  public:
    // Keeps at most `depth` edits; the oldest go first.
    explicit ConfigHistory(std::size_t depth = 64) : depth_(depth) {}

    // Before an edit: remembers `config` as it is; what was undone can no longer be redone.
    // The caller holds ConfigLock.
    void Record(const KeyboardConfig& config);
    // Puts back the state before the last edit (and keeps the present for Redo); false when
    // there is nothing to undo. The caller holds ConfigLock.
    bool Undo(KeyboardConfig& config);
    // Puts back the state the last Undo left; false when there is nothing to redo.
    bool Redo(KeyboardConfig& config);
    // Forgets every edit: the configuration was applied, discarded or replaced.
    void Clear();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

  private:
    struct State {
        AssignmentTable table{};
        std::array<TextSlot, kAssignmentRecords> texts;
        std::shared_ptr<const MacroList> macros;
    };
    State Capture(const KeyboardConfig& config) const;
    static void Restore(const State& state, KeyboardConfig& config);

    std::size_t depth_;
    std::deque<State> undo_;
    std::deque<State> redo_;
};

}  // namespace tarnix
