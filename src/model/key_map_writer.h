// Applying the configuration to the keyboard: the working configuration is committed and the
// macro image and key blocks are encoded from the committed copy and sent.
#pragma once

#include "device/device_link.h"
#include "model/archive_format.h"
#include "model/config_store.h"

namespace tarnix {

class TextLookup;
class UserPrompt;

struct KeyMapWriter {
    ConfigStore& store;
    DeviceLink& link;
    UserPrompt& prompt;
    const TextLookup& texts;

    // Copies the working configuration into the committed one under ConfigLock and writes it
    // under CommitLock alone. allProfiles: all three key blocks, else the active profile's
    // only. A configuration that was not read from the keyboard is written only when the user
    // agrees ("MAIN_PROMPT_WRITE_UNREAD"), and then whole.
    [[nodiscard]] bool CommitConfig(bool allProfiles);
    // Encodes the committed configuration and sends the macro image and the key blocks; true
    // only when the image and every key block were written.
    [[nodiscard]] bool WriteKeyMaps(bool allProfiles);
};

// The key block a profile's layer encodes to, from the keyboard's default block.
KeyBlock EncodeKeyBlock(const AssignmentTable& table, int profile,
                        std::span<const MacroRecord> macros, const KeyBlock& defaultBlock,
                        unsigned keyCount, bool& playsMacro);

}  // namespace tarnix
