#include "model/keyboard_sync.h"

#include <vector>

#include "model/archive_file.h"
#include "model/assignment_description.h"
#include "model/key_map_writer.h"
#include "platform/file_io.h"
#include "platform/user_prompt.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

std::vector<std::uint8_t> ReadMacroImage(DeviceLink& link, bool& ok) {
    std::vector<std::uint8_t> header(kMacroImageHeaderSize);
    ok = link.DevReadMacroImage(header) == kDevOk;
    if (!ok || (header[0] | header[1] << 8) != kMacroImageMagic) return {};
    const std::size_t size = header[2] | header[3] << 8;
    if (size < kMacroImageHeaderSize) return {};
    std::vector<std::uint8_t> image(size);
    ok = link.DevReadMacroImage(image) == kDevOk;
    return image;
}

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
    }
    return "the configuration";
}

KeyboardRead SnapshotKeyboard(DeviceLink& link, const TextLookup& texts, const std::string& path) {
    if (link.DevGetActiveProfile() < 0) return {KeyboardReadFailure::ActiveProfile};
    KeyBlock blocks[3] = {};
    for (int profile = 0; profile < 3; ++profile) {
        if (link.DevReadKeyBlock(blocks[profile], static_cast<unsigned>(profile)) != kDevOk)
            return {KeyboardReadFailure::ProfileKeys, profile};
    }
    bool ok = false;
    const std::vector<std::uint8_t> image = ReadMacroImage(link, ok);
    if (!ok) return {KeyboardReadFailure::Macros};

    auto config = std::make_unique<KeyboardConfig>();
    config->block.descriptor = StandardDescriptor();
    const KeyBlock defaultBlock = link.State().DefaultKeyBlock();
    const unsigned keyCount = link.State().keyCount;
    const unsigned blockLength = link.State().keyBlockLength;
    for (int profile = 0; profile < 3; ++profile) {
        DecodeKeyBlock(LayerOf(config->Table(), profile),
                       std::span(blocks[profile]).first(blockLength),
                       std::span(defaultBlock).first(blockLength), keyCount);
    }
    config->macros = DecodeMacroImage(image, texts);
    if (!WriteArchive(path, *config)) return {KeyboardReadFailure::File};
    return {};
}

KeyboardRead LoadFromKeyboard(ModelServices& services) {
    services.files.EnsureDataFolder();
    const std::string working = WorkingArchivePath(services.files.DataFolder());
    // The keyboard's copy is about to replace the working archive: a damaged one is kept aside.
    if (PathExists(working)) static_cast<void>(LoadOwnArchive(working));
    KeyboardRead read = SnapshotKeyboard(services.link, services.texts, working);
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

bool RestoreArchive(ModelServices& services, const std::string& path) {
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
    const bool written =
        KeyMapWriter{services.store, services.link, services.prompt, services.texts}.CommitConfig(
            true);
    DescribeActiveProfile(services);
    // A restore that did not reach the keyboard stays pending, so Apply can finish it.
    services.view.SetPendingChanges(!written);
    if (!written) say("MAIN_PROMPT_RESTORE_FAILED");
    return written;
}

}  // namespace tarnix
