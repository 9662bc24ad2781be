#include "model/macro_store.h"

#include <algorithm>

#include "model/assignment_description.h"
#include "platform/user_prompt.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

bool HoldsStoredMacro(std::span<const MacroRecord> macros, std::uint32_t id) {
    return std::any_of(macros.begin(), macros.end(), [&](const MacroRecord& macro) {
        return macro.id == id && macro.newFlag == 0;
    });
}

// Whether a macro of the stored list stands elsewhere in the new list, or is gone. Keys on the
// keyboard play macros by position, so every profile's key block must then be written again,
// not only the active one's, whether or not a key plays the macro that moved.
bool StoredPositionsMove(std::span<const MacroRecord> stored, std::span<const MacroRecord> next) {
    for (std::size_t position = 0; position < stored.size(); ++position) {
        if (position >= next.size() || next[position].id != stored[position].id ||
            next[position].newFlag != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool MacroInUseCheck(ConfigStore& store, UserPrompt& prompt, const TextLookup& texts,
                     const MacroRecord& macro) {
    if (macro.newFlag == 1) return true;  // never stored: no key can play it
    bool played = false;
    {
        std::lock_guard lock(store.ConfigLock());
        // Every record of all four layers: a key of any profile may play it.
        for (const KeyAssignment& record : store.Config().Table()) {
            played = played || (record.type == AssignMacro && record.value == macro.id);
        }
    }
    if (!played) return true;
    store.fullWriteRequest = true;
    return prompt.ShowMessage(texts.Text("MACRO_DELETE_CONFIRM_OF_KEYS"), PromptButtons::YesNo,
                              {.defaultNo = true}) == PromptAnswer::Yes;
}

void ReplaceMacroList(ConfigStore& store, KeyButtonView& view, const TextLookup& texts,
                      int activeProfile, std::span<const MacroRecord> macros) {
    std::lock_guard lock(store.ConfigLock());
    AssignmentTable& table = store.Config().Table();
    for (std::size_t k = 0; k < table.size(); ++k) {
        KeyAssignment& record = table[k];
        if (record.type != AssignMacro) continue;
        if (record.value != 0) {
            if (HoldsStoredMacro(macros, record.value)) continue;
            record.type = AssignDefault;
            store.MarkEdited(static_cast<int>(k / kLayerRecordCount));
            view.SetPendingChanges(true);
            if (static_cast<int>(k / kLayerRecordCount) == activeProfile) {
                ClearKeyDescription(texts, view, static_cast<int>(k % kLayerRecordCount));
            }
        } else if (!macros.empty()) {
            record.value = macros.front().id;
            store.MarkEdited(static_cast<int>(k / kLayerRecordCount));
            view.SetPendingChanges(true);
        }
    }
    if (StoredPositionsMove(store.Config().macros, macros)) store.fullWriteRequest = true;
    MacroList installed(macros.begin(), macros.end());
    for (MacroRecord& macro : installed)
        macro.newFlag = 0;
    store.Config().macros = std::move(installed);
}

}  // namespace tarnix
