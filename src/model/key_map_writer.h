// Applying the configuration to the keyboard: the working configuration is committed and the
// macro image and key blocks are encoded from the committed copy and sent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "device/device_link.h"
#include "model/archive_format.h"
#include "model/config_store.h"
#include "model/intent_sender.h"

namespace tarnix {

class TextLookup;
class UserPrompt;

// The configuration as the user applied it, copied at that moment, so that edits made while the
// write waits or runs stay pending and out of it.
struct AppliedConfig {
    std::shared_ptr<KeyboardConfig> config;
    unsigned editedProfiles = 0;   // taken from the store with the copy
    std::uint64_t generation = 0;  // the store's, to tell whether it was replaced since
};

// Copies the working configuration and takes its edited profiles; takes ConfigLock.
AppliedConfig CopyApplied(ConfigStore& store);

struct KeyMapWriter {
    ConfigStore& store;
    DeviceLink& link;
    UserPrompt& prompt;
    const TextLookup& texts;
    // The user's data folder, where the write's intent is kept until the keyboard holds it.
    std::string dataFolder;
    // What the write is called in a left-over intent.
    std::string operation = "Apply";
    // Writes that go to the keyboard with the key maps, as one intent (an import's).
    std::vector<SettingsBatch> lighting{};
    std::vector<KeyColourBatch> colours{};
    // What CommitConfig writes; when empty, the working configuration as it is then.
    std::optional<AppliedConfig> applied{};

    // What the last write did, and whether it left the macro names out for want of room.
    WriteReport report{};
    bool namesDropped = false;

    // Copies the applied (else the working) configuration into the committed one under
    // ConfigLock and writes it
    // under CommitLock alone. allProfiles: all three key blocks, else the active profile's
    // only. A configuration that was not read from the keyboard is written only when the user
    // agrees ("MAIN_PROMPT_WRITE_UNREAD"), and then whole.
    [[nodiscard]] bool CommitConfig(bool allProfiles);
    // Encodes the committed configuration and sends the macro image and the key blocks that
    // differ from what the keyboard holds, in the order key_map_plan.h gives, as one recorded
    // intent (with `lighting` and `colours`); true only when the keyboard holds all of it.
    // Keys of profiles not asked for that play a macro whose position changes are written too.
    [[nodiscard]] bool WriteKeyMaps(bool allProfiles);
};

// The key block a profile's layer encodes to, from the keyboard's default block.
KeyBlock EncodeKeyBlock(const AssignmentTable& table, int profile,
                        std::span<const MacroRecord> macros, const KeyBlock& defaultBlock,
                        unsigned keyCount, bool& playsMacro);

}  // namespace tarnix
