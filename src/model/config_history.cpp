/*
 * Keeps undo and redo as two stacks of whole snapshots with the newest at the back. Undo and Redo
 * mirror each other: each saves the present on the other stack, restores the top of its own and
 * drops it.
 */
#include "model/config_history.h"

#include <algorithm>
#include <cstring>

namespace tarnix {

namespace {

bool SameMacros(const MacroList& a, const MacroList& b) {
    // Compares raw bytes, so a mere difference in padding would only cost an extra copy.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MacroRecord)) == 0);
}

}  // namespace

ConfigHistory::State ConfigHistory::Capture(const KeyboardConfig& config) const {
    State state{config.Table(), config.texts, nullptr};
    // The macro list is large and most edits leave it alone: share the newest copy when equal.
    for (const std::deque<State>* side : {&undo_, &redo_}) {
        // Both stacks are tried, because after an Undo the newest snapshot lies on the redo side.
        if (!side->empty() && SameMacros(*side->back().macros, config.macros)) {
            state.macros = side->back().macros;
            return state;
        }
    }
    state.macros = std::make_shared<const MacroList>(config.macros);
    return state;
}

void ConfigHistory::Restore(const State& state, KeyboardConfig& config) {
    config.Table() = state.table;
    config.texts = state.texts;
    config.macros = *state.macros;
}

void ConfigHistory::Record(const KeyboardConfig& config) {
    undo_.push_back(Capture(config));
    redo_.clear();
    // With a depth of 64, the 65th edit drops the first.
    while (undo_.size() > depth_)
        undo_.pop_front();
}

bool ConfigHistory::Undo(KeyboardConfig& config) {
    if (undo_.empty()) return false;
    // The present must be captured before Restore overwrites it.
    redo_.push_back(Capture(config));
    Restore(undo_.back(), config);
    undo_.pop_back();
    return true;
}

bool ConfigHistory::Redo(KeyboardConfig& config) {
    if (redo_.empty()) return false;
    undo_.push_back(Capture(config));
    Restore(redo_.back(), config);
    redo_.pop_back();
    return true;
}

void ConfigHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace tarnix
