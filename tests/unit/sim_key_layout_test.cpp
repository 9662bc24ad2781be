// The simulated keyboard's default key block: every key at the position the keyboard picture
// gives it, with the entry a host decodes back to that key.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "firmware/key_layout.h"

namespace tarnix_sim {
namespace {

using Entry = std::array<std::uint8_t, 3>;

// An entry is three bytes, so position 42 starts at byte 126. The position must lie inside the
// block, as the index is not checked.
Entry At(const std::vector<std::uint8_t>& block, unsigned position) {
    return {block[position * 3], block[position * 3 + 1], block[position * 3 + 2]};
}

// In the table below an ordinary key is {2, 2, usage} and a modifier is {2, 1, bit}, with one bit
// of the modifier byte per key. Fn is expected to be all zeros.
struct Anchor {
    const char* key;
    unsigned position;
    Entry entry;
};

// Positions from the keyboard picture's key table, entries from the HID usage tables.
constexpr Anchor kAnchors[] = {
    {"Esc", 0, {2, 2, 0x29}},
    {"F1", 1, {2, 2, 0x3A}},
    {"F12", 12, {2, 2, 0x45}},
    {"Print Screen", 14, {2, 2, 0x46}},
    {"Pause", 16, {2, 2, 0x48}},
    {"grave accent", 21, {2, 2, 0x35}},
    {"1", 22, {2, 2, 0x1E}},
    {"0", 31, {2, 2, 0x27}},
    {"Backspace", 34, {2, 2, 0x2A}},
    {"Num Lock", 38, {2, 2, 0x53}},
    {"keypad minus", 41, {2, 2, 0x56}},
    {"Tab", 42, {2, 2, 0x2B}},
    {"Q", 43, {2, 2, 0x14}},
    {"Enter", 55, {2, 2, 0x28}},
    {"Delete", 56, {2, 2, 0x4C}},
    {"keypad plus", 62, {2, 2, 0x57}},
    {"Caps Lock", 63, {2, 2, 0x39}},
    {"A", 64, {2, 2, 0x04}},
    {"backslash", 76, {2, 2, 0x31}},
    {"keypad 5", 81, {2, 2, 0x5D}},
    {"K45", 85, {2, 2, 0x64}},
    {"Z", 86, {2, 2, 0x1D}},
    {"slash", 95, {2, 2, 0x38}},
    {"K56", 96, {2, 2, 0x87}},
    {"Up", 99, {2, 2, 0x52}},
    {"keypad Enter", 104, {2, 2, 0x58}},
    {"Space", 108, {2, 2, 0x2C}},
    {"Menu", 111, {2, 2, 0x65}},
    {"Left", 119, {2, 2, 0x50}},
    {"Down", 120, {2, 2, 0x51}},
    {"Right", 121, {2, 2, 0x4F}},
    {"keypad 0", 123, {2, 2, 0x62}},
    {"keypad full stop", 124, {2, 2, 0x63}},
    {"left Ctrl", 105, {2, 1, 0x01}},
    {"left Shift", 84, {2, 1, 0x02}},
    {"left Alt", 107, {2, 1, 0x04}},
    {"left Windows", 106, {2, 1, 0x08}},
    {"right Ctrl", 113, {2, 1, 0x10}},
    {"right Shift", 97, {2, 1, 0x20}},
    {"right Alt", 109, {2, 1, 0x40}},
    {"right Windows", 112, {2, 1, 0x80}},
    {"Fn", 110, {0, 0, 0}},
};

// Each TEST_P runs once per keyboard variant, so its expectations must hold for both block sizes.
class SimKeyLayout : public ::testing::TestWithParam<Variant> {};

TEST_P(SimKeyLayout, KeysSitAtTheirPicturePositions) {
    const auto block = BuildDefaultKeyBlock(GetParam());
    // The highest anchor is position 124, whose bytes 372 to 374 still fit the 378-byte block of
    // the smaller variant.
    for (const Anchor& anchor : kAnchors) {
        EXPECT_EQ(At(block, anchor.position), anchor.entry) << anchor.key;
    }
}

TEST_P(SimKeyLayout, GKeysTakeFreePositionsBelowTheKeyCount) {
    const Variant variant = GetParam();
    const auto block = BuildDefaultKeyBlock(variant);
    // Fn starts in the set because KeySlots() does not list it; without this a G key could land on
    // it unnoticed.
    std::set<unsigned> used = {kFnPosition};
    for (const KeySlot& key : KeySlots())
        used.insert(key.position);
    for (unsigned n = 1; n <= 18; ++n) {
        // G keys are numbered from 1 and the table from 0. The same number n is the last byte of
        // the entry, so G1 is {6, 0xA2, 1}.
        const unsigned position = kGKeyPositions[n - 1];
        EXPECT_LT(position, variant.key_count);
        EXPECT_FALSE(used.count(position)) << "G" << n << " collides at " << position;
        // Adding each G key as it is checked also catches two G keys that share a position.
        used.insert(position);
        EXPECT_EQ(At(block, position), (Entry{6, 0xA2, static_cast<std::uint8_t>(n)}));
    }
}

TEST_P(SimKeyLayout, EverythingElseIsZero) {
    const Variant variant = GetParam();
    const auto block = BuildDefaultKeyBlock(variant);
    // Fatal on purpose: the loops below index the block by key count, so a wrong length must end
    // the test first.
    ASSERT_EQ(block.size(), variant.key_block_length);
    // Fn is left out of this set, so its entry is checked for zeros along with the unused
    // positions.
    std::set<unsigned> occupied(kGKeyPositions.begin(), kGKeyPositions.end());
    for (const KeySlot& key : KeySlots())
        occupied.insert(key.position);
    for (unsigned position = 0; position < variant.key_count; ++position) {
        if (!occupied.count(position)) {
            EXPECT_EQ(At(block, position), (Entry{0, 0, 0})) << position;
        }
    }
    // Covers the bytes after the last entry. With 128 keys the entries end at 384 and bytes 384 to
    // 511 are checked; with 126 keys they end at 378, the block length, and the loop does not run.
    for (std::size_t i = variant.key_count * 3; i < block.size(); ++i) {
        EXPECT_EQ(block[i], 0) << "byte " << i;
    }
}

// The lambda supplies the test name suffix, which must be unique and free of punctuation for
// GoogleTest. Product 0 is the 126-key variant.
INSTANTIATE_TEST_SUITE_P(Variants, SimKeyLayout, ::testing::Values(kFullVariant, kCompactVariant),
                         [](const ::testing::TestParamInfo<Variant>& param_info) {
                             return param_info.param.product_id == 0 ? std::string("Keys126")
                                                                     : std::string("Keys128");
                         });

// Checks the table itself, apart from the block built from it. The 106 keys, Fn and 18 G keys take
// 125 positions, which leaves one free in the 126-key variant.
TEST(SimKeyTable, EveryKeyIsDistinct) {
    std::set<unsigned> positions;
    std::set<unsigned> usages;
    unsigned modifier_bits = 0;
    for (const KeySlot& key : KeySlots()) {
        EXPECT_TRUE(positions.insert(key.position).second) << key.name;
        // The bound is the smaller variant's key count, because one table serves both.
        EXPECT_LT(key.position, 126u) << key.name;
        EXPECT_NE(key.position, kFnPosition) << key.name;
        // A slot carries either a modifier bit or a usage, not both. A nonzero bit decides which,
        // so a modifier must leave its usage at 0.
        if (key.modifier_bit != 0) {
            EXPECT_EQ(key.usage, 0) << key.name;
            // No bit may be claimed twice; together with the final 0xFF this means the keys share
            // out all eight bits exactly once.
            EXPECT_EQ(modifier_bits & key.modifier_bit, 0u) << key.name;
            modifier_bits |= key.modifier_bit;
        } else {
            EXPECT_TRUE(usages.insert(key.usage).second) << key.name;
            EXPECT_NE(key.usage, 0) << key.name;
        }
    }
    EXPECT_EQ(positions.size(), 106u);
    EXPECT_EQ(modifier_bits, 0xFFu);
}

TEST(SimKeyTable, VariantsByProduct) {
    // The length is not always three times the key count: 126 * 3 is 378, but 128 * 3 is 384 and
    // that block has 512 bytes.
    EXPECT_EQ(VariantForProduct(0x5000)->key_block_length, 512u);
    EXPECT_EQ(VariantForProduct(0x5000)->key_count, 128u);
    EXPECT_EQ(VariantForProduct(0)->key_block_length, 378u);
    EXPECT_EQ(VariantForProduct(0)->key_count, 126u);
    // A product ID next to a known one must give no variant, so the lookup has to match exactly.
    EXPECT_FALSE(VariantForProduct(0x5001));
}

}  // namespace
}  // namespace tarnix_sim
