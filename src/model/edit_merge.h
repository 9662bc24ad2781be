// Keeping both: the user's edits, made on what the keyboard held when the configuration was
// read (the baseline), replayed onto what the keyboard holds now that another program changed
// it. A key the user edited takes the user's record; every other key keeps what the keyboard
// holds now. Macros the user added are added, macros the user edited or deleted are found in the
// keyboard's list by their content and edited or deleted there (one the other program removed
// already stays removed), and keys that play a macro follow it to its place in the merged list.
#pragma once

#include <memory>

#include "model/keyboard_config.h"

namespace tarnix {

// The merged configuration. `baseline` and `current` are decoded from the keyboard (macro ids
// are their positions + 1); `working` is the user's configuration, edited from `baseline`.
std::unique_ptr<KeyboardConfig> KeepBoth(const KeyboardConfig& baseline,
                                         const KeyboardConfig& working,
                                         const KeyboardConfig& current);

// Whether two macros are the same to the keyboard: name, cycle count and steps.
bool SameMacro(const MacroRecord& a, const MacroRecord& b);

}  // namespace tarnix
