// The paths between the keyboard, the archive files and the working configuration: taking a
// snapshot of the keyboard, loading the keyboard's configuration, backing up and restoring.
// A load that fails never leaves a half-loaded configuration: files are loaded into a fresh
// configuration that replaces the working one only when the load succeeded.
#pragma once

#include <string>

#include "device/device_link.h"
#include "lighting/profile_settings.h"
#include "model/config_store.h"
#include "model/intent_sender.h"
#include "model/write_intent.h"
#include "model/key_map_plan.h"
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

// What a read of the keyboard's configuration could not read.
enum class KeyboardReadFailure { None, ActiveProfile, ProfileKeys, Macros, File, Busy };

struct KeyboardRead {
    KeyboardReadFailure failure = KeyboardReadFailure::None;
    int profile = -1;  // the profile (0-2) whose key block could not be read
    explicit operator bool() const { return failure == KeyboardReadFailure::None; }
};

// Names what could not be read, e.g. "the key block of profile 2", for a terminal.
std::string DescribeReadFailure(const KeyboardRead& read);

// The keyboard's key maps and macros byte for byte: the three key blocks and the macro image
// (empty when it holds none). The caller holds the keyboard.
[[nodiscard]] KeyboardRead ReadKeyMaps(DeviceLink& link, KeyMapMemory& memory);

// Finishes a write that was cut off: reads what the keyboard holds now and sends the write's
// intent again, in the safe order. The caller holds the keyboard.
[[nodiscard]] WriteReport FinishWrite(DeviceLink& link, const std::string& dataFolder,
                                      const WriteIntent& intent);

// When a write was cut off (its intent is left in the data folder), asks whether to finish it
// ("MAIN_PROMPT_REPAIR"): Yes finishes it, and says when that failed too
// ("MAIN_PROMPT_REPAIR_FAILED"); No forgets it. Run before the keyboard's configuration is read.
void OfferToFinishCutWrite(ModelServices& services);

// The configuration that key maps and macros read from the keyboard stand for: macros with the
// ids of their positions, as a snapshot archive holds them.
std::unique_ptr<KeyboardConfig> ConfigOfKeyMaps(const KeyMapMemory& memory,
                                                const DeviceState& state, const TextLookup& texts);

// Reads the three key blocks and the macro image, as one operation, and writes them to `path` as
// an archive; `read`, when given, gets the bytes read.
[[nodiscard]] KeyboardRead SnapshotKeyboard(DeviceLink& link, const TextLookup& texts,
                                            const std::string& path,
                                            KeyMapMemory* read = nullptr);

// The keyboard's configuration (through the working archive) replaces the working one. When it
// cannot be read, a fresh one takes its place and the store remembers that it does not match
// the keyboard, so that it is not written back unasked. Buttons are described anew; Apply is
// disabled.
[[nodiscard]] KeyboardRead LoadFromKeyboard(ModelServices& services);

// Discards changes not yet applied: the working archive replaces the working configuration.
// When it cannot be loaded, the configuration stays as it is and the result is false.
[[nodiscard]] bool ReloadWorkingArchive(ConfigStore& store, const ProfileSettingsFiles& files);

// The working configuration to an archive file.
[[nodiscard]] bool BackupArchive(ConfigStore& store, const std::string& path);

// Validates and loads an archive, saves it as the working archive, writes it to the keyboard
// (macros and all three key maps) and describes the buttons anew; true when all of it was
// written. Without a keyboard ("MAIN_NO_DEVICE_PROMPT"), or with a file that is not valid or
// does not load ("MAIN_PROMPT_INPORT"), nothing changes. A write that fails is reported
// ("MAIN_PROMPT_RESTORE_FAILED") and leaves the restored configuration pending.
// `report`, when given, hears what the write did.
[[nodiscard]] bool RestoreArchive(ModelServices& services, const std::string& path,
                                  WriteReport* report = nullptr);

}  // namespace tarnix
