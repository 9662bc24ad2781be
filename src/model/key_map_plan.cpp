/*
 * Compares the held and wanted keyboard contents and lists the writes that lead from one to the
 * other. When the image changes, an interim block is worked out per profile, key by key, from the
 * macro a key plays and whether that macro's entry is identical in both images. The image follows,
 * then the final blocks that still differ or were asked for. Nothing is sent here; the caller has
 * to keep the order of the parts.
 */
#include "model/key_map_plan.h"

#include <algorithm>

#include "model/key_assignment.h"
#include "model/macro.h"

namespace tarnix {
namespace {

constexpr std::uint8_t kMacroKind = 5;
constexpr std::uint8_t kPlayMacro = 1;

// Reads low byte first, so 0x34 0x12 gives 0x1234; a value that runs past the end reads as 0.
unsigned U16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return at + 1 < bytes.size() ? bytes[at] | bytes[at + 1] << 8 : 0;
}

// Whether the macro at `position` is the same, at the same place, in both images: keys that
// play it play it throughout the image write.
bool Unchanged(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
               int position) {
    const ImageSpan old = MacroEntrySpan(before, static_cast<unsigned>(position));
    const ImageSpan now = MacroEntrySpan(after, static_cast<unsigned>(position));
    // A macro missing from the old image counts as changed, and one missing only from the new
    // image fails on length. Equal spans have passed MacroEntrySpan's bounds checks in both
    // images, so the comparison stays inside them.
    if (old.length == 0 || old.offset != now.offset || old.length != now.length) return false;
    return std::equal(before.begin() + static_cast<std::ptrdiff_t>(old.offset),
                      before.begin() + static_cast<std::ptrdiff_t>(old.offset + old.length),
                      after.begin() + static_cast<std::ptrdiff_t>(now.offset));
}

// The block that stands while the image is written: see the header.
std::vector<std::uint8_t> BlockDuringImageWrite(const std::vector<std::uint8_t>& held,
                                                const std::vector<std::uint8_t>& wanted,
                                                std::span<const std::uint8_t> defaultBlock,
                                                const KeyMapMemory& before,
                                                const KeyMapMemory& after, unsigned keyCount) {
    std::vector<std::uint8_t> block = held;
    const auto safe = [&](std::span<const std::uint8_t> b, unsigned position) {
        const int macro = PlayedMacro(b, position);
        return macro < 0 || Unchanged(before.image, after.image, macro);
    };
    for (unsigned position = 0; position < keyCount && (position + 1) * 3 <= block.size();
         ++position) {
        // The wanted entry is taken even if the held one could stay. A key whose held entry is
        // unaffected but whose wanted macro changes matches neither branch and keeps its held
        // entry until the final block.
        if (safe(wanted, position)) {
            StoreEntry(block, position, EntryAt(wanted, position));
        } else if (!safe(held, position)) {
            StoreEntry(block, position, EntryAt(defaultBlock, position));
        }
    }
    return block;
}

}  // namespace

ImageSpan MacroEntrySpan(std::span<const std::uint8_t> image, unsigned index) {
    if (image.size() < kMacroImageHeaderSize || U16At(image, 0) != kMacroImageMagic) return {};
    // The smaller of the stated and the actual length limits the checks below, so an entry cannot
    // reach past either end.
    const std::size_t size = std::min<std::size_t>(U16At(image, 2), image.size());
    const unsigned count = U16At(image, 4);
    if (index >= count) return {};
    const std::size_t tableAt = kMacroImageHeaderSize + 2 * static_cast<std::size_t>(index);
    if (tableAt + 2 > size) return {};
    const std::size_t offset = U16At(image, tableAt);
    if (offset + 4 > size) return {};
    const std::size_t actions = U16At(image, offset);
    const std::size_t nameLength = image[offset + 3];
    // With 3 actions and a name length of 5, the entry takes 4 + 12 + 10 = 26 bytes.
    const std::size_t length = 4 + 4 * actions + 2 * nameLength;
    if (offset + length > size) return {};
    return {offset, length};
}

int PlayedMacro(std::span<const std::uint8_t> block, unsigned position) {
    if ((position + 1) * 3 > block.size()) return -1;
    const DeviceKeyEntry entry = EntryAt(block, position);
    return entry.kind == kMacroKind && entry.sub == kPlayMacro ? entry.value : -1;
}

std::vector<KeyMapPart> PlanKeyMapWrite(const KeyMapMemory& held, const KeyMapMemory& wanted,
                                        std::span<const std::uint8_t> defaultBlock,
                                        unsigned keyCount, Rewrite rewrite) {
    std::vector<KeyMapPart> parts;
    const bool imageChanges = held.image != wanted.image;
    // Tracks what the blocks hold once the parts queued so far are written, so the last loop
    // compares against that rather than `held`.
    std::array<std::vector<std::uint8_t>, 3> standing = held.blocks;
    std::array<bool, 3> sent{};
    if (imageChanges) {
        for (int profile = 0; profile < 3; ++profile) {
            const auto p = static_cast<std::size_t>(profile);
            if (held.blocks[p].size() != wanted.blocks[p].size()) continue;
            std::vector<std::uint8_t> during = BlockDuringImageWrite(
                held.blocks[p], wanted.blocks[p], defaultBlock, held, wanted, keyCount);
            if (during == held.blocks[p]) continue;
            parts.push_back({KeyMapPart::Kind::Block, profile, during});
            standing[p] = std::move(during);
            sent[p] = true;
        }
    }
    // A changed image goes out even when it is now empty, but a rewrite alone does not send an
    // empty one.
    if (imageChanges || (rewrite.image && !wanted.image.empty()))
        parts.push_back({KeyMapPart::Kind::Image, 0, wanted.image});
    for (int profile = 0; profile < 3; ++profile) {
        const auto p = static_cast<std::size_t>(profile);
        // An interim block already satisfies a rewrite request, so if it equals the wanted block
        // it is not sent twice.
        const bool asked = (rewrite.profiles & (1u << profile)) != 0 && !sent[p];
        if (wanted.blocks[p].empty() || (standing[p] == wanted.blocks[p] && !asked)) continue;
        parts.push_back({KeyMapPart::Kind::Block, profile, wanted.blocks[p]});
    }
    return parts;
}

}  // namespace tarnix
