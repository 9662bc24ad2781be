#include "model/default_key_block.h"

#include "model/key_assignment.h"
#include "model/key_button_table.h"

namespace tarnix {

KeyBlock BuiltInDefaultKeyBlock() {
    KeyBlock block{};
    for (const KeyButton& button : KeyButtonTable()) {
        // A key's own function is the key assigned to itself.
        const KeyAssignment self{AssignKey, 0, button.keyCode, 0, 0};
        StoreEntry(block, static_cast<unsigned>(button.keyPosition),
                   EncodeAssignment(self, {}, [](std::uint32_t) { return 0; }));
    }
    return block;
}

}  // namespace tarnix
