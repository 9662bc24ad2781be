// The order in which a new macro image and new key blocks reach the keyboard. Keys play macros
// by their position in the image, and the image and each block travel in many reports, so a
// write that simply sent the image and then the blocks would, part-way, have keys playing a
// macro nobody assigned them: a torn entry, or the macro that moved into their old position.
// The plan keeps every key, at every moment, on its old function, its new one, or (only for the
// moments between) its default:
//   1. keys whose macro the image write changes or moves are taken off it first: to their new
//      function when that plays no such macro, else to their default;
//   2. the image;
//   3. the final blocks.
// A macro whose offset and entry bytes are the same in both images is not changed by the image
// write: keys that play it stay on it throughout.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tarnix {

// The keyboard's key maps and macros, byte for byte: its macro image (as long as its header
// says; empty when it holds none) and its three key blocks (the key-block length each).
struct KeyMapMemory {
    std::vector<std::uint8_t> image;
    std::array<std::vector<std::uint8_t>, 3> blocks;
    bool operator==(const KeyMapMemory&) const = default;
};

struct KeyMapPart {
    enum class Kind { Image, Block };
    Kind kind = Kind::Block;
    int profile = 0;  // with Block
    std::vector<std::uint8_t> bytes;
    bool operator==(const KeyMapPart&) const = default;
};

// What is sent even when `held` says the keyboard has it already: the copy may be stale (the
// keyboard can reset itself), and a write that reports success must leave the keyboard holding it.
struct Rewrite {
    bool image = false;
    unsigned profiles = 0;  // bit p: profile p's block
};

// The parts that take the keyboard from `held` to `wanted`, in the order to send them; nothing
// for what is already there unless `rewrite` names it. `defaultBlock` gives each of the
// `keyCount` positions its default.
std::vector<KeyMapPart> PlanKeyMapWrite(const KeyMapMemory& held, const KeyMapMemory& wanted,
                                        std::span<const std::uint8_t> defaultBlock,
                                        unsigned keyCount, Rewrite rewrite = {});

// The macro image's entry `index` (offset and length within the image), or {0, 0} when the
// image holds no such whole entry.
struct ImageSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};
ImageSpan MacroEntrySpan(std::span<const std::uint8_t> image, unsigned index);

// The macro position a key entry plays (05 01 position), or -1 when it plays none.
int PlayedMacro(std::span<const std::uint8_t> block, unsigned position);

}  // namespace tarnix
