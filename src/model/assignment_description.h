// The tooltip of a key button and whether it is drawn as assigned, and the operations that
// describe or reset the buttons of a profile.
#pragma once

#include <span>
#include <string>

#include "model/config_store.h"
#include "model/key_button_table.h"
#include "model/key_button_view.h"

namespace tarnix {

class TextLookup;

// A key button's own name: its key's name, or "G%d" for G-key button n.
std::string KeyButtonName(const TextLookup& texts, const KeyButton& button);
std::string GKeyButtonName(int n);

ButtonDescription DescribeAssignment(const TextLookup& texts, std::string_view buttonName,
                                     const KeyAssignment& record,
                                     std::span<const MacroRecord> macros);

// Describes every G-key button (bank A) and key button from the profile's layer.
void DescribeAllButtons(ConfigStore& store, const TextLookup& texts, KeyButtonView& view,
                        int profile);

// The records of the shown buttons in one profile become empty, and Apply is enabled.
void ResetProfileKeys(ConfigStore& store, const TextLookup& texts, KeyButtonView& view,
                      int profile);

// An editor's record for the key of record index `index` in the profile's layer: the text the
// record held is released, the record written, every button described anew, and Apply enabled.
void StoreKeyAssignment(ConfigStore& store, const TextLookup& texts, KeyButtonView& view,
                        int profile, int index, const KeyAssignment& record);

// Gives the button of record index `index` (G-key or key) the look of an unassigned key.
void ClearKeyDescription(const TextLookup& texts, KeyButtonView& view, int index);

}  // namespace tarnix
