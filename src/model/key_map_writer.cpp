#include "model/key_map_writer.h"

#include <algorithm>
#include <vector>

#include "platform/user_prompt.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

// A firmware whose default block gives position 107 the same key as position 99 (a second
// contact of that key) expects both to carry one entry. Elsewhere position 107 is a key of its
// own (left Alt on the factory layout) and is encoded from its own record.
constexpr unsigned kMirroredPosition = 107;
constexpr unsigned kMirrorSource = 99;

bool MirrorsPosition99(const KeyBlock& defaultBlock) {
    return EntryAt(defaultBlock, kMirroredPosition) == EntryAt(defaultBlock, kMirrorSource);
}

}  // namespace

KeyBlock EncodeKeyBlock(const AssignmentTable& table, int profile,
                        std::span<const MacroRecord> macros, const KeyBlock& defaultBlock,
                        unsigned keyCount, bool& playsMacro) {
    KeyBlock block = defaultBlock;
    const MacroPositionLookup macroPosition = [&](std::uint32_t id) {
        return HoldsMacro(macros, id) ? MacroPositionOf(macros, id) : -1;
    };
    for (unsigned position = 0; position < keyCount; ++position) {
        const DeviceKeyEntry defaultEntry = EntryAt(defaultBlock, position);
        const KeyCode key = DecodeKeyEntry(defaultEntry);
        if (key == kNoKey) continue;
        const KeyAssignment& record = table[static_cast<std::size_t>(profile) * kLayerRecordCount +
                                            static_cast<std::size_t>(KeyIndexOf(key))];
        playsMacro = playsMacro || record.type == AssignMacro;
        StoreEntry(block, position, EncodeAssignment(record, defaultEntry, macroPosition));
    }
    if (MirrorsPosition99(defaultBlock))
        StoreEntry(block, kMirroredPosition, EntryAt(block, kMirrorSource));
    return block;
}

bool KeyMapWriter::WriteKeyMaps(bool allProfiles) {
    std::lock_guard commitLock(store.CommitLock());
    const CommittedConfig* committed = store.Committed();
    const DeviceState& state = link.State();
    if (committed == nullptr) return false;
    // The profiles whose keys were edited, whichever the keyboard runs now; with none edited
    // (only macros changed, or a restore's write owed again) the active one. Whatever is not
    // written stays owed.
    const unsigned edited = committed->editedProfiles;
    const MacroImageSizes sizes = MacroImageSizesOf(committed->macros);
    const std::size_t capacity = state.macroCapacity;
    if (sizes.withoutNames > capacity) {
        store.MarkEditedProfiles(edited);
        prompt.ShowMessage(texts.Text("EXTRA_MACRO_TOO_LONG"), PromptButtons::Ok,
                           {.topmost = true});
        return false;
    }
    const bool withNames = sizes.withNames <= capacity;
    allProfiles = allProfiles || store.fullWriteRequest;

    std::vector<int> profiles = {0, 1, 2};
    if (!allProfiles) {
        profiles.clear();
        for (int profile = 0; profile <= 2; ++profile) {
            if ((edited & (1u << profile)) != 0) profiles.push_back(profile);
        }
    }
    if (profiles.empty()) {
        // With no active profile known there is no profile to write, and the macro image alone
        // would move the macros under the keys of every profile: nothing is sent.
        const int active = link.DevGetActiveProfile();
        if (active < 0) return false;
        profiles = {active};
    }
    const std::vector<std::uint8_t> image = BuildMacroImage(committed->macros, withNames);
    const KeyBlock defaultBlock = state.DefaultKeyBlock();
    const unsigned keyCount = state.keyCount;
    const unsigned blockLength = state.keyBlockLength;
    bool playsMacro = false;
    std::vector<KeyBlock> blocks;
    for (int profile : profiles) {
        blocks.push_back(EncodeKeyBlock(committed->block.table, profile, committed->macros,
                                        defaultBlock, keyCount, playsMacro));
    }

    // The batch markers' results are not looked at: the writes between them decide.
    static_cast<void>(link.DevBeginBatch());
    bool allWritten = link.DevWriteMacroImage(image) == kDevOk;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        // Every profile is attempted, whatever happened to the ones before.
        const DevResult result = link.DevWriteKeyBlock(std::span(blocks[i]).first(blockLength),
                                                       static_cast<unsigned>(profiles[i]));
        allWritten = allWritten && result == kDevOk;
    }
    static_cast<void>(link.DevEndBatch());
    if (!withNames && playsMacro) {
        prompt.ShowMessage(texts.Text("EXTRA_PROFILE_SPACE_TIGHT"), PromptButtons::Ok,
                           {.topmost = true});
    }
    // A write of all profiles that did not reach the keyboard whole is owed again in full.
    if (allProfiles) store.fullWriteRequest = !allWritten;
    if (!allWritten) store.MarkEditedProfiles(edited);
    return allWritten;
}

bool KeyMapWriter::CommitConfig(bool allProfiles) {
    // Asked before any lock is taken: the question waits for the window's thread, which may
    // itself be waiting for ConfigLock.
    const bool unread = !store.MatchesKeyboard();
    if (unread && prompt.ShowMessage(texts.Text("MAIN_PROMPT_WRITE_UNREAD"), PromptButtons::YesNo,
                                     {.defaultNo = true}) != PromptAnswer::Yes) {
        return false;
    }
    // The configuration is copied under ConfigLock and written outside it, so editing goes on
    // while the keyboard is written.
    {
        std::lock_guard configLock(store.ConfigLock());
        std::lock_guard commitLock(store.CommitLock());
        const KeyboardConfig& config = store.Config();
        auto committed = std::make_unique<CommittedConfig>();
        committed->block = config.block;
        WriteArchiveHeader(committed->block.header,
                           static_cast<std::uint16_t>(config.macros.size()),
                           static_cast<std::uint32_t>(config.TextBytes()));
        committed->macros = config.macros;
        committed->editedProfiles = store.TakeEdited();
        store.SetCommitted(std::move(committed));
    }
    // A configuration that was not read from the keyboard is written whole once the user agrees:
    // afterwards it counts as what the keyboard holds, so no profile may keep something else.
    if (!WriteKeyMaps(allProfiles || unread)) return false;
    store.SetMatchesKeyboard(true);
    return true;
}

}  // namespace tarnix
