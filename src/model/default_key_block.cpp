#include "model/default_key_block.h"

#include <array>

#include "model/key_assignment.h"
#include "model/key_button_table.h"

namespace tarnix {
namespace {

// G-key n (1..18) sits at kGKeyPositions[n - 1] of the factory keyboard's key blocks.
constexpr std::array<unsigned, kGKeyCount> kGKeyPositions = {
    13, 17, 18, 19, 20, 75, 77, 78, 79, 83, 98, 100, 114, 115, 116, 117, 118, 122};

}  // namespace

KeyBlock BuiltInDefaultKeyBlock() {
    KeyBlock block{};
    for (const KeyButton& button : KeyButtonTable()) {
        // A key's own function is the key assigned to itself.
        const KeyAssignment self{AssignKey, 0, button.keyCode, 0, 0};
        StoreEntry(block, static_cast<unsigned>(button.keyPosition),
                   EncodeAssignment(self, {}, [](std::uint32_t) { return 0; }));
    }
    for (std::size_t n = 0; n < kGKeyPositions.size(); ++n) {
        StoreEntry(block, kGKeyPositions[n], GKeyEntry(static_cast<int>(n) + 1));
    }
    return block;
}

}  // namespace tarnix
