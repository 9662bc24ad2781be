#include "model/keyboard_sync.h"

#include <vector>

#include "model/archive_file.h"
#include "model/assignment_description.h"
#include "model/key_map_writer.h"
#include "platform/file_io.h"
#include "platform/user_prompt.h"
#include "ui/text/text_format.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

// Describes the buttons of the active profile. The profile is asked for before ConfigLock is
// taken: asking may be a status read of several attempts, and the window's thread waits for
// ConfigLock whenever it opens an editor or draws the keys.
void DescribeActiveProfile(ModelServices& services) {
    const int profile = services.link.DevGetActiveProfile();
    std::lock_guard lock(services.store.ConfigLock());
    DescribeAllButtons(services.store, services.texts, services.view, profile);
}

}  // namespace

std::string DescribeReadFailure(const KeyboardRead& read) {
    switch (read.failure) {
        case KeyboardReadFailure::None:
            return "nothing";
        case KeyboardReadFailure::ActiveProfile:
            return "the active profile";
        case KeyboardReadFailure::ProfileKeys:
            return "the key block of profile " + std::to_string(read.profile + 1);
        case KeyboardReadFailure::Macros:
            return "the macros";
        case KeyboardReadFailure::File:
            return "the archive file";
        case KeyboardReadFailure::Busy:
            return "anything (another program kept the keyboard busy)";
    }
    return "the configuration";
}

KeyboardRead ReadKeyMaps(DeviceLink& link, KeyMapMemory& memory) {
    const unsigned blockLength = link.State().keyBlockLength;
    for (int profile = 0; profile < 3; ++profile) {
        std::vector<std::uint8_t>& block = memory.blocks[static_cast<std::size_t>(profile)];
        block.resize(blockLength);
        if (link.DevReadKeyBlock(block, static_cast<unsigned>(profile)) != kDevOk)
            return {KeyboardReadFailure::ProfileKeys, profile};
    }
    std::vector<std::uint8_t> header(kMacroImageHeaderSize);
    if (link.DevReadMacroImage(header) != kDevOk) return {KeyboardReadFailure::Macros};
    memory.image.clear();
    // Without the magic the keyboard holds no macros (a new keyboard's image is all zeros).
    const std::size_t size = header[2] | header[3] << 8;
    if ((header[0] | header[1] << 8) != kMacroImageMagic || size < kMacroImageHeaderSize) return {};
    memory.image.resize(size);
    if (link.DevReadMacroImage(memory.image) != kDevOk) return {KeyboardReadFailure::Macros};
    return {};
}

WriteReport FinishWrite(DeviceLink& link, const std::string& dataFolder,
                        const WriteIntent& intent) {
    KeyMapMemory held;
    if (intent.keyMaps && !ReadKeyMaps(link, held)) {
        WriteReport report;
        report.reason = "its key maps and macros could not be read first";
        return report;
    }
    return SendIntent(link, dataFolder, intent, held);
}

void OfferToFinishCutWrite(ModelServices& services) {
    const std::string& folder = services.files.DataFolder();
    const LeftIntent left = LeftWriteIntent(folder);
    if (!left.present) return;
    if (!left.intent) {  // its record was damaged (and set aside): it cannot be finished
        services.prompt.ShowMessage(services.texts.Text("MAIN_PROMPT_REPAIR_FAILED"),
                                    PromptButtons::Ok);
        return;
    }
    const PromptAnswer answer = services.prompt.ShowMessage(
        FormatWithString(services.texts.Text("MAIN_PROMPT_REPAIR"), left.intent->operation),
        PromptButtons::YesNo);
    if (answer != PromptAnswer::Yes) {
        static_cast<void>(ClearWriteIntent(folder));
        return;
    }
    const HoldResult hold = services.link.HoldKeyboard(kHoldWait);
    const bool finished = hold.hold && FinishWrite(services.link, folder, *left.intent).Complete();
    if (!finished)
        services.prompt.ShowMessage(services.texts.Text("MAIN_PROMPT_REPAIR_FAILED"),
                                    PromptButtons::Ok);
}

std::unique_ptr<KeyboardConfig> ConfigOfKeyMaps(const KeyMapMemory& memory,
                                                const DeviceState& state, const TextLookup& texts) {
    auto config = std::make_unique<KeyboardConfig>();
    config->block.descriptor = StandardDescriptor();
    const KeyBlock defaultBlock = state.DefaultKeyBlock();
    const unsigned blockLength = state.keyBlockLength;
    for (int profile = 0; profile < 3; ++profile) {
        DecodeKeyBlock(LayerOf(config->Table(), profile),
                       memory.blocks[static_cast<std::size_t>(profile)],
                       std::span(defaultBlock).first(blockLength), state.keyCount);
    }
    config->macros = DecodeMacroImage(memory.image, texts);
    return config;
}

KeyboardRead SnapshotKeyboard(DeviceLink& link, const TextLookup& texts, const std::string& path,
                              KeyMapMemory* read) {
    if (link.DevGetActiveProfile() < 0) return {KeyboardReadFailure::ActiveProfile};
    // Read as one operation: no other process writes between the blocks and the macros.
    const HoldResult hold = link.HoldKeyboard(kHoldWait);
    if (hold.failure == HoldFailure::Busy) return {KeyboardReadFailure::Busy};
    if (!hold.hold) return {KeyboardReadFailure::ProfileKeys, 0};
    // What is read now is the keyboard as it is, whoever wrote it before.
    link.SeenAsItIs();
    KeyMapMemory memory;
    if (const KeyboardRead failed = ReadKeyMaps(link, memory); !failed) return failed;
    const std::unique_ptr<KeyboardConfig> config = ConfigOfKeyMaps(memory, link.State(), texts);
    if (!WriteArchive(path, *config)) return {KeyboardReadFailure::File};
    if (read != nullptr) *read = std::move(memory);
    return {};
}

KeyboardRead LoadFromKeyboard(ModelServices& services) {
    services.files.EnsureDataFolder();
    const std::string working = WorkingArchivePath(services.files.DataFolder());
    // The keyboard's copy is about to replace the working archive: a damaged one is kept aside.
    if (PathExists(working)) static_cast<void>(LoadOwnArchive(working));
    KeyMapMemory memory;
    KeyboardRead read = SnapshotKeyboard(services.link, services.texts, working, &memory);
    std::unique_ptr<KeyboardConfig> loaded;
    if (read) {
        loaded = LoadArchive(working);
        if (!loaded) read = {KeyboardReadFailure::File};
    }
    {
        std::lock_guard lock(services.store.ConfigLock());
        services.store.Replace(loaded ? std::move(loaded) : FreshConfig());
        services.store.SetMatchesKeyboard(static_cast<bool>(read));
    }
    {
        std::lock_guard lock(services.store.CommitLock());
        std::optional<KeyMapMemory> held;
        if (read) held = std::move(memory);
        services.store.SetEditBase(held);
        services.store.SetHeldKeyMaps(std::move(held));
    }
    DescribeActiveProfile(services);
    services.view.SetPendingChanges(false);
    return read;
}

bool ReloadWorkingArchive(ConfigStore& store, const ProfileSettingsFiles& files) {
    files.EnsureDataFolder();
    std::unique_ptr<KeyboardConfig> loaded = LoadOwnArchive(WorkingArchivePath(files.DataFolder()));
    if (!loaded) return false;
    std::lock_guard lock(store.ConfigLock());
    store.Replace(std::move(loaded));
    return true;
}

bool BackupArchive(ConfigStore& store, const std::string& path) {
    std::lock_guard lock(store.ConfigLock());
    return WriteArchive(path, store.Config());
}

bool RestoreArchive(ModelServices& services, const std::string& path, WriteReport* report) {
    const auto say = [&](const char* key) {
        services.prompt.ShowMessage(services.texts.Text(key), PromptButtons::Ok);
        return false;
    };
    if (!services.link.State().devicePresent) return say("MAIN_NO_DEVICE_PROMPT");
    if (ValidateArchive(path, services.texts, services.prompt).result <= 0)
        return say("MAIN_PROMPT_INPORT");
    std::unique_ptr<KeyboardConfig> loaded = LoadArchive(path);
    if (!loaded) return say("MAIN_PROMPT_INPORT");
    {
        std::lock_guard lock(services.store.ConfigLock());
        services.store.Replace(std::move(loaded));
        // The user chose this configuration for the keyboard: writing it needs no question.
        services.store.SetMatchesKeyboard(true);
        services.files.EnsureDataFolder();
        // The working archive is a copy for later starts; the keyboard's write decides.
        static_cast<void>(SaveWorkingArchive(WorkingArchivePath(services.files.DataFolder()),
                                             services.store.Config()));
    }
    // Written outside ConfigLock: the window goes on reading the configuration meanwhile.
    KeyMapWriter writer{
        services.store, services.link, services.prompt, services.texts, services.files.DataFolder(),
        "restore"};
    const bool written = writer.CommitConfig(true);
    if (written) {
        // Nothing is pending now: later edits are made on what was written.
        std::lock_guard lock(services.store.CommitLock());
        services.store.SetEditBase(services.store.HeldKeyMaps());
    }
    if (report != nullptr) *report = writer.report;
    DescribeActiveProfile(services);
    // A restore that did not reach the keyboard stays pending, so Apply can finish it.
    services.view.SetPendingChanges(!written);
    if (!written) say("MAIN_PROMPT_RESTORE_FAILED");
    return written;
}

}  // namespace tarnix
