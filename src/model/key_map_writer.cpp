#include "model/key_map_writer.h"

#include <algorithm>
#include <vector>

#include "model/key_map_plan.h"
#include "model/keyboard_sync.h"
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

// Whether a key that plays a macro in one block plays something else in the other.
bool MacroKeysDiffer(std::span<const std::uint8_t> held, std::span<const std::uint8_t> wanted,
                     unsigned keyCount) {
    for (unsigned position = 0; position < keyCount; ++position) {
        if (PlayedMacro(held, position) < 0 && PlayedMacro(wanted, position) < 0) continue;
        if (!(EntryAt(held, position) == EntryAt(wanted, position))) return true;
    }
    return false;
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
    report = {};
    namesDropped = false;
    const CommittedConfig* committed = store.Committed();
    const DeviceState& state = link.State();
    if (committed == nullptr) return false;
    // The profiles whose keys were edited, whichever the keyboard runs now; with none edited
    // (only macros changed, or a restore's write owed again) the active one. Whatever is not
    // written stays owed.
    const unsigned edited = committed->editedProfiles;
    allProfiles = allProfiles || store.fullWriteRequest;
    // Whatever was not written stays owed: the edited profiles, or all of them.
    const auto fail = [&](std::string reason) {
        report.reason = std::move(reason);
        store.MarkEditedProfiles(edited);
        if (allProfiles) store.fullWriteRequest = true;
        return false;
    };
    const MacroImageSizes sizes = MacroImageSizesOf(committed->macros);
    const std::size_t capacity = state.macroCapacity;
    if (sizes.withoutNames > capacity) {
        prompt.ShowMessage(texts.Text("EXTRA_MACRO_TOO_LONG"), PromptButtons::Ok,
                           {.topmost = true});
        return fail("the macros take " + std::to_string(sizes.withoutNames) +
                    " bytes, the keyboard has room for " + std::to_string(capacity));
    }
    const bool withNames = sizes.withNames <= capacity;
    namesDropped = !withNames && !committed->macros.empty();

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
        if (active < 0) return fail("the keyboard did not report its active profile");
        profiles = {active};
    }
    const KeyBlock defaultBlock = state.DefaultKeyBlock();
    const unsigned keyCount = state.keyCount;
    const unsigned blockLength = state.keyBlockLength;
    std::vector<std::uint8_t> image = BuildMacroImage(committed->macros, withNames);
    std::array<std::vector<std::uint8_t>, 3> encoded;
    std::array<bool, 3> plays{};
    for (std::size_t p = 0; p < 3; ++p) {
        bool playsInProfile = false;
        const KeyBlock block =
            EncodeKeyBlock(committed->block.table, static_cast<int>(p), committed->macros,
                           defaultBlock, keyCount, playsInProfile);
        encoded[p].assign(block.begin(), block.begin() + blockLength);
        plays[p] = playsInProfile;
    }

    // The whole read-change-write is one operation: no other process writes in between.
    const HoldResult hold = link.HoldKeyboard(kHoldWait);
    if (hold.failure == HoldFailure::Absent) return fail("no keyboard is connected");
    if (hold.failure == HoldFailure::Busy) return fail("another program kept the keyboard busy");
    if (!hold.hold) return fail("the keyboard's lock cannot be had: " + hold.problem);
    // What the keyboard holds now: as this process last read or wrote it, else (also when another
    // program wrote since) read afresh.
    std::optional<KeyMapMemory> held = link.ChangedElsewhere() ? std::nullopt : store.HeldKeyMaps();
    if (!held) {
        KeyMapMemory read;
        if (!ReadKeyMaps(link, read))
            return fail("its key maps and macros could not be read first");
        held = std::move(read);
    }
    KeyMapMemory wanted = *held;
    wanted.image = std::move(image);
    bool playsMacro = false;
    for (std::size_t p = 0; p < 3; ++p) {
        const bool asked =
            std::find(profiles.begin(), profiles.end(), static_cast<int>(p)) != profiles.end();
        // A key the write was not asked to change keeps its macro, which may have moved.
        if (!asked && !MacroKeysDiffer(held->blocks[p], encoded[p], keyCount)) continue;
        playsMacro = playsMacro || plays[p];
        wanted.blocks[p] = std::move(encoded[p]);
    }
    // The image and the blocks asked for go whatever the copy says the keyboard holds.
    Rewrite rewrite{.image = true, .profiles = 0};
    for (int profile : profiles)
        rewrite.profiles |= 1u << profile;
    report = SendIntent(link, dataFolder, {operation, wanted, rewrite, lighting, colours}, *held);
    const bool allWritten = report.Complete();
    // A write that was cut leaves the keyboard holding something between: read it next time.
    if (allWritten) store.SetHeldKeyMaps(wanted);
    if (report.outcome == WriteReport::Outcome::PartlyWritten) store.SetHeldKeyMaps(std::nullopt);
    if (!withNames && playsMacro) {
        prompt.ShowMessage(texts.Text("EXTRA_PROFILE_SPACE_TIGHT"), PromptButtons::Ok,
                           {.topmost = true});
    }
    // A write of all profiles that did not reach the keyboard whole is owed again in full.
    if (allProfiles) store.fullWriteRequest = !allWritten;
    if (!allWritten) store.MarkEditedProfiles(edited);
    return allWritten;
}

AppliedConfig CopyApplied(ConfigStore& store) {
    std::lock_guard lock(store.ConfigLock());
    return {std::make_shared<KeyboardConfig>(store.Config()), store.TakeEdited(),
            store.Generation()};
}

bool KeyMapWriter::CommitConfig(bool allProfiles) {
    // Asked before any lock is taken: the question waits for the window's thread, which may
    // itself be waiting for ConfigLock.
    const bool unread = !store.MatchesKeyboard();
    if (unread && prompt.ShowMessage(texts.Text("MAIN_PROMPT_WRITE_UNREAD"), PromptButtons::YesNo,
                                     {.defaultNo = true}) != PromptAnswer::Yes) {
        report = {};
        report.reason =
            "the configuration was not read from the keyboard, and writing it over "
            "the keyboard's was not agreed to";
        if (applied) store.MarkEditedProfiles(applied->editedProfiles);
        return false;
    }
    // The configuration is copied under ConfigLock and written outside it, so editing goes on
    // while the keyboard is written.
    {
        std::lock_guard configLock(store.ConfigLock());
        std::lock_guard commitLock(store.CommitLock());
        const KeyboardConfig& config = applied ? *applied->config : store.Config();
        auto committed = std::make_unique<CommittedConfig>();
        committed->block = config.block;
        WriteArchiveHeader(committed->block.header,
                           static_cast<std::uint16_t>(config.macros.size()),
                           static_cast<std::uint32_t>(config.TextBytes()));
        committed->macros = config.macros;
        committed->editedProfiles = applied ? applied->editedProfiles : store.TakeEdited();
        store.SetCommitted(std::move(committed));
    }
    // A configuration that was not read from the keyboard is written whole once the user agrees:
    // afterwards it counts as what the keyboard holds, so no profile may keep something else.
    if (!WriteKeyMaps(allProfiles || unread)) return false;
    store.SetMatchesKeyboard(true);
    return true;
}

}  // namespace tarnix
