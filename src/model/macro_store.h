// Changes to the macro list that keep the key assignments consistent with it.
#pragma once

#include "model/config_store.h"
#include "model/key_button_view.h"

namespace tarnix {

class TextLookup;
class UserPrompt;

// Asked before a macro is deleted: true when it may go. A stored macro that keys play is
// deleted only after the user says Yes ("MACRO_DELETE_CONFIRM_OF_KEYS"), and then every
// profile's key block must be rewritten (the full-write request is set whatever the answer).
[[nodiscard]] bool MacroInUseCheck(ConfigStore& store, UserPrompt& prompt, const TextLookup& texts,
                                   const MacroRecord& macro);

// Installs an editor's whole list: keys that played a macro that is gone return to their
// default (and their buttons in the active profile are described anew), keys with macro id 0
// take the first macro, and Apply is enabled where anything changed. When a stored macro moves
// or goes, the next key-map write covers every profile.
void ReplaceMacroList(ConfigStore& store, KeyButtonView& view, const TextLookup& texts,
                      int activeProfile, std::span<const MacroRecord> macros);

}  // namespace tarnix
