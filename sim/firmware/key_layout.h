// The keyboard's own key layout: which key sits at which key position of the key blocks and the
// per-key colour table, the HID keyboard usage each key sends, and the default key block built
// from it. The two product variants share the layout; the 126-key variant has no positions 126
// and 127.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarnix_sim {

struct Variant {
    std::uint16_t product_id;
    unsigned key_count;         // key positions in a key block
    unsigned key_block_length;  // bytes per key block (3 per position, then zero padding)
};

inline constexpr Variant kFullVariant{0x5000, 128, 512};
inline constexpr Variant kCompactVariant{0x0000, 126, 378};

// The variant a product id names; none for a product the keyboard does not come as.
std::optional<Variant> VariantForProduct(std::uint16_t product_id);

// One key of the keyboard. A modifier sends its bit of the HID modifier byte; every other key
// sends its HID keyboard/keypad usage (page 7).
struct KeySlot {
    std::uint8_t position;
    std::uint8_t usage;         // HID keyboard usage; 0 for a modifier
    std::uint8_t modifier_bit;  // 0x01 left Ctrl ... 0x80 right Windows; 0 for other keys
    std::string_view name;
};

// The 106 ordinary keys, in no particular order.
std::span<const KeySlot> KeySlots();

// Fn switches layers inside the keyboard and has no function of its own in the key blocks.
inline constexpr unsigned kFnPosition = 110;

// G-key n (1..18) sits at kGKeyPositions[n - 1]: the positions below 126 that no other key uses,
// in ascending order, leaving out 125 (the colour position the G-keys share).
inline constexpr std::array<std::uint8_t, 18> kGKeyPositions = {
    13, 17, 18, 19, 20, 75, 77, 78, 79, 83, 98, 100, 114, 115, 116, 117, 118, 122};

// Kinds of the 3-byte key entry (kind, sub, value) that this firmware puts in its default block.
inline constexpr std::uint8_t kEntryKindKey = 2;
inline constexpr std::uint8_t kEntrySubModifier = 1;
inline constexpr std::uint8_t kEntrySubUsage = 2;
inline constexpr std::uint8_t kEntryKindGKey = 6;
inline constexpr std::uint8_t kEntrySubGKey = 0xA2;

// The default key block of a variant: key_block_length bytes, the default entry of every key at
// its position, the G-keys as 06 A2 n, zero elsewhere.
std::vector<std::uint8_t> BuildDefaultKeyBlock(const Variant& variant);

}  // namespace tarnix_sim
