// The paths between the keyboard, the archive files and the working configuration: taking a
// snapshot of the keyboard, loading the keyboard's configuration, backing up and restoring.
// A load that fails never leaves a half-loaded configuration: files are loaded into a fresh
// configuration that replaces the working one only when the load succeeded.
#pragma once

#include <string>

#include "device/device_link.h"
#include "lighting/profile_settings.h"
#include "model/config_store.h"
#include "model/key_button_view.h"

namespace tarnix {

class TextLookup;
class UserPrompt;

struct ModelServices {
    ConfigStore& store;
    DeviceLink& link;
    const TextLookup& texts;
    UserPrompt& prompt;
    KeyButtonView& view;
    const ProfileSettingsFiles& files;
};

// Reads the three key blocks and the macro image and writes them to `path` as an archive;
// false when no active profile is known or a read fails.
bool SnapshotKeyboard(DeviceLink& link, const TextLookup& texts, const std::string& path);

// The keyboard's configuration (through the working archive) replaces the working one; a
// keyboard that cannot be read gives a fresh one. Buttons are described anew; Apply is disabled.
void LoadFromKeyboard(ModelServices& services);

// Discards changes not yet applied: the working archive replaces the working configuration.
// When it cannot be loaded, the configuration stays as it is and the result is false.
bool ReloadWorkingArchive(ConfigStore& store, const ProfileSettingsFiles& files);

// The working configuration to an archive file.
bool BackupArchive(ConfigStore& store, const std::string& path);

// Validates and loads an archive, saves it as the working archive, writes it to the keyboard
// (macros and all three key maps) and describes the buttons anew; true when all of it was
// written. A file that is not valid or does not load is reported ("MAIN_PROMPT_INPORT") and
// changes nothing.
bool RestoreArchive(ModelServices& services, const std::string& path);

}  // namespace tarnix
