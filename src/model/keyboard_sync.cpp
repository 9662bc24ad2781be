#include "model/keyboard_sync.h"

#include <vector>

#include "model/archive_file.h"
#include "model/assignment_description.h"
#include "model/key_map_writer.h"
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

void DescribeActiveProfile(ModelServices& services) {
    DescribeAllButtons(services.store, services.texts, services.view,
                       services.link.DevGetActiveProfile());
}

}  // namespace

bool SnapshotKeyboard(DeviceLink& link, const TextLookup& texts, const std::string& path) {
    if (link.DevGetActiveProfile() < 0) return false;
    KeyBlock blocks[3] = {};
    for (unsigned profile = 0; profile < 3; ++profile) {
        if (link.DevReadKeyBlock(blocks[profile], profile) != kDevOk) return false;
    }
    bool ok = false;
    const std::vector<std::uint8_t> image = ReadMacroImage(link, ok);
    if (!ok) return false;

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
    return WriteArchive(path, *config);
}

void LoadFromKeyboard(ModelServices& services) {
    services.files.EnsureDataFolder();
    const std::string working = WorkingArchivePath(services.files.DataFolder());
    std::unique_ptr<KeyboardConfig> loaded;
    if (services.link.DevGetActiveProfile() >= 0 &&
        SnapshotKeyboard(services.link, services.texts, working)) {
        loaded = LoadArchive(working);
    }
    {
        std::lock_guard lock(services.store.ConfigLock());
        services.store.Replace(loaded ? std::move(loaded) : FreshConfig());
        DescribeActiveProfile(services);
    }
    services.view.SetPendingChanges(false);
}

bool ReloadWorkingArchive(ConfigStore& store, const ProfileSettingsFiles& files) {
    files.EnsureDataFolder();
    std::unique_ptr<KeyboardConfig> loaded = LoadArchive(WorkingArchivePath(files.DataFolder()));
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
    const auto reject = [&] {
        services.prompt.ShowMessage(services.texts.Text("MAIN_PROMPT_INPORT"), PromptButtons::Ok);
        return false;
    };
    if (ValidateArchive(path, services.texts, services.prompt).result <= 0) return reject();
    std::unique_ptr<KeyboardConfig> loaded = LoadArchive(path);
    if (!loaded) return reject();
    bool written = false;
    {
        std::lock_guard lock(services.store.ConfigLock());
        services.store.Replace(std::move(loaded));
        services.files.EnsureDataFolder();
        SaveWorkingArchive(WorkingArchivePath(services.files.DataFolder()),
                           services.store.Config());
        written = KeyMapWriter{services.store, services.link, services.prompt, services.texts}
                      .CommitConfig(true);
        DescribeActiveProfile(services);
    }
    services.view.SetPendingChanges(false);
    return written;
}

}  // namespace tarnix
