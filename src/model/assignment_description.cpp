/*
 * Makes the tooltip and the assigned look of key buttons, hands them to a KeyButtonView, and
 * changes the records behind the buttons. DescribeAssignment decides both text and look, and the
 * other operations go through it. The two that edit the store change the records under ConfigLock
 * and mark the profile as edited, then describe all buttons again and report pending changes after
 * the lock is released. ClearKeyDescription changes only what the view shows, not the store.
 */
#include "model/assignment_description.h"

#include "model/key_conversions.h"
#include "platform/text_encoding.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

constexpr std::size_t kNameCapacity = 260;
// G-key button n has record 256 + n - 1 of its layer, so G1 is at 256.
constexpr int kGKeyFirstRecord = 256;

// A profile outside 0..2 counts as profile 0. Edits pass the same result to MarkEdited, so the
// layer changed and the profile marked stay the same one.
int LayerIndexOf(int profile) {
    return profile >= 0 && profile < 3 ? profile : 0;
}

std::string MacroNameOf(std::span<const MacroRecord> macros, std::uint32_t id) {
    for (const MacroRecord& macro : macros) {
        if (macro.id == id) return Utf16ToUtf8(macro.Name());
    }
    return {};
}

std::string Described(const TextLookup& texts, const KeyAssignment& record,
                      std::span<const MacroRecord> macros) {
    // Adds only the closing parenthesis, so the opening one has to be part of the prompt text.
    const auto part = [&](std::string_view key, const std::string& what) {
        return texts.Text(key) + what + ")";
    };
    switch (record.type) {
        case AssignKey:
            return part("KEY_PROMPT_SINGLE",
                        KeyNameOf(texts, static_cast<KeyCode>(record.value), kNameCapacity));
        case AssignMacro:
            return part("KEY_PROMPT_MACRO", MacroNameOf(macros, record.value));
        case AssignMedia: {
            // A row beyond the table is shown as kNoKey instead of being read past the table's
            // end.
            const KeyCode key =
                record.value < kMediaKeyCount ? MediaKeyTable()[record.value].keyCode : kNoKey;
            return part("KEY_PROMPT_MEDIA", KeyNameOf(texts, key, kNameCapacity));
        }
        case AssignFunction:
            // Records count functions from 0 and the text keys from 1: value 0 is described by
            // FUNC_KEY_DESC1.
            return part("KEY_PROMPT_FUNCTION",
                        texts.Text("FUNC_KEY_DESC" + std::to_string(record.value + 1)));
        default:
            // A type without a prompt here, such as launch or text, adds nothing.
            // DescribeAssignment still shows such a key as assigned, with KEY_PROMPT_SET after its
            // name.
            return {};
    }
}

}  // namespace

std::string KeyButtonName(const TextLookup& texts, const KeyButton& button) {
    return KeyNameOf(texts, button.keyCode, kNameCapacity);
}

std::string GKeyButtonName(int n) {
    return "G" + std::to_string(n);
}

ButtonDescription DescribeAssignment(const TextLookup& texts, std::string_view buttonName,
                                     const KeyAssignment& record,
                                     std::span<const MacroRecord> macros) {
    // A key whose macro no longer exists plays nothing of it: it is written as its default
    // entry, so it looks like one.
    const bool macroGone = record.type == AssignMacro && !HoldsMacro(macros, record.value);
    if (record.type == AssignDefault || macroGone) return {std::string(buttonName), false};
    return {
        std::string(buttonName) + texts.Text("KEY_PROMPT_SET") + Described(texts, record, macros),
        true};
}

void DescribeAllButtons(ConfigStore& store, const TextLookup& texts, KeyButtonView& view,
                        int profile) {
    // Held until the last button is shown, because the layer and the macros are read from the live
    // configuration. The view is therefore called with the lock held and must not wait for a
    // thread that needs it.
    std::lock_guard lock(store.ConfigLock());
    KeyboardConfig& config = store.Config();
    const AssignmentLayer layer = LayerOf(config.Table(), LayerIndexOf(profile));
    for (int n = 1; n <= kGKeyButtonCount; ++n) {
        view.ShowAssignment(GKeyControlId(n),
                            DescribeAssignment(texts, GKeyButtonName(n),
                                               layer[kGKeyFirstRecord + n - 1], config.macros));
    }
    for (const KeyButton& button : KeyButtonTable()) {
        view.ShowAssignment(button.controlId,
                            DescribeAssignment(texts, KeyButtonName(texts, button),
                                               layer[RecordIndexOf(button)], config.macros));
    }
}

void ResetProfileKeys(ConfigStore& store, const TextLookup& texts, KeyButtonView& view,
                      int profile) {
    {
        std::lock_guard lock(store.ConfigLock());
        const AssignmentLayer layer = LayerOf(store.Config().Table(), LayerIndexOf(profile));
        for (int n = 1; n <= kGKeyButtonCount; ++n)
            layer[kGKeyFirstRecord + n - 1] = {};
        for (const KeyButton& button : KeyButtonTable())
            layer[RecordIndexOf(button)] = {};
        store.MarkEdited(LayerIndexOf(profile));
    }
    // The lock is released by now; DescribeAllButtons takes it again for itself.
    DescribeAllButtons(store, texts, view, profile);
    view.SetPendingChanges(true);
}

void StoreKeyAssignment(ConfigStore& store, const TextLookup& texts, KeyButtonView& view,
                        int profile, int index, const KeyAssignment& record) {
    // An index outside the layer changes nothing: no record, no edit mark, no pending changes.
    if (index < 0 || index >= kLayerRecordCount) return;
    {
        std::lock_guard lock(store.ConfigLock());
        // Layers lie one after another in the table. With 512 records a layer, index 256 of
        // profile 1 is at 1 * 512 + 256 = 768.
        const std::size_t position =
            static_cast<std::size_t>(LayerIndexOf(profile)) * kLayerRecordCount +
            static_cast<std::size_t>(index);
        // Texts and records share positions, so a text left here would stay attached to a record
        // that no longer refers to it.
        store.Config().texts[position] = TextSlot{};
        store.Config().Table()[position] = record;
        store.MarkEdited(LayerIndexOf(profile));
    }
    DescribeAllButtons(store, texts, view, profile);
    view.SetPendingChanges(true);
}

void ClearKeyDescription(const TextLookup& texts, KeyButtonView& view, int index) {
    // A default record never leads to a macro lookup, which is why the empty macro list passed
    // below is enough.
    const KeyAssignment unassigned{};
    if (index >= kGKeyFirstRecord && index < kGKeyFirstRecord + kGKeyButtonCount) {
        const int n = index - kGKeyFirstRecord + 1;
        view.ShowAssignment(GKeyControlId(n),
                            DescribeAssignment(texts, GKeyButtonName(n), unassigned, {}));
        return;
    }
    for (const KeyButton& button : KeyButtonTable()) {
        if (RecordIndexOf(button) != index) continue;
        view.ShowAssignment(
            button.controlId,
            DescribeAssignment(texts, KeyButtonName(texts, button), unassigned, {}));
        return;
    }
}

}  // namespace tarnix
