/*
 * Covers the translation between key assignments and the three-byte entries the keyboard stores,
 * for single entries and for whole blocks. Encoding turns an assignment into an entry, falling
 * back on the position's default entry; decoding goes the other way. For blocks, the default block
 * tells which key sits at each position, and the assignment table is then read or filled under
 * that key's slot.
 */
#include "model/key_assignment.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/key_map_writer.h"

namespace tarnix {
namespace {

// The default entry is fixed at 02 02 04, so a result equal to it can mean the fallback was used.
// The callback gives the same macro position whatever macro it is asked for.
DeviceKeyEntry Encode(AssignmentType type, std::uint32_t value, int macroPosition = 0) {
    return EncodeAssignment({type, 0, value, 0, 0}, {2, 2, 0x04},
                            [&](std::uint32_t) { return macroPosition; });
}

TEST(EncodeAssignment, WorkedExamples) {
    struct Case {
        AssignmentType type;
        std::uint32_t value;
        DeviceKeyEntry expected;
    };
    const Case cases[] = {
        {AssignKey, 354, {0x01, 0x05, 0xFF}},     {AssignKey, 285, {0x02, 0x01, 0x10}},
        {AssignKey, 30, {0x02, 0x02, 0x04}},      {AssignKey, 350, {0x02, 0x02, 0x00}},
        {AssignKey, 369, {0x01, 0x01, 0x01}},     {AssignKey, 371, {0x01, 0x01, 0x04}},
        {AssignKey, 353, {0x01, 0x05, 0x01}},     {AssignKey, 288, {0x02, 0x02, 0xCD}},
        {AssignMedia, 6, {0x03, 0xE9, 0x00}},     {AssignMedia, 0, {0x03, 0x83, 0x01}},
        {AssignFunction, 10, {0x05, 0x05, 0x0A}}, {AssignStopMacro, 0, {0x05, 0x02, 0x00}},
        {AssignLaunch, 0, {0x02, 0x02, 0x04}},  // the default entry
        {AssignDefault, 0, {0x02, 0x02, 0x04}},   {AssignText, 0, {0, 0, 0}},
        {AssignDisabled, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.type, c.value), c.expected) << c.type << " " << c.value;
    // The last byte is the macro's position, 2, and not its number, 7.
    EXPECT_EQ(Encode(AssignMacro, 7, 2), (DeviceKeyEntry{0x05, 0x01, 0x02}));
}

// Key code 0 stands for an entry that names no key. G-key entries 06 A2 run from 1, which gives
// 512, to 18, which gives 529; 0 and 19 lie outside. A macro entry such as 05 01 04 is valid but
// names no key.
TEST(DecodeKeyEntry, EachKind) {
    const std::pair<DeviceKeyEntry, KeyCode> cases[] = {
        {{1, 1, 2}, 370},    {{1, 5, 0xFF}, 354},  {{1, 1, 3}, 0},      {{2, 2, 0x04}, 30},
        {{2, 1, 0x05}, 29},  {{2, 1, 0x80}, 348},  {{2, 1, 0}, 0},      {{2, 2, 0x48}, 69},
        {{3, 0xE2, 0}, 288}, {{3, 0, 0}, 0},       {{4, 0x81, 0}, 350}, {{4, 0x84, 0}, 0},
        {{6, 0xA2, 1}, 512}, {{6, 0xA2, 18}, 529}, {{6, 0xA2, 0}, 0},   {{6, 0xA2, 19}, 0},
        {{6, 0xA1, 1}, 0},   {{5, 1, 4}, 0},       {{0, 0, 0}, 0},      {{9, 9, 9}, 0},
    };
    for (const auto& [entry, key] : cases) {
        EXPECT_EQ(DecodeKeyEntry(entry), key)
            << int{entry.kind} << " " << int{entry.sub} << " " << int{entry.value};
    }
}

class DecodeKeyBlockTest : public ::testing::Test {
  protected:
    // A small default block: A at position 0, left Ctrl at 1, G-key 1 at 2, nothing at 3.
    DecodeKeyBlockTest() : defaultBlock_{2, 2, 0x04, 2, 1, 0x01, 6, 0xA2, 1, 0, 0, 0} {}
    const KeyAssignment& Record(KeyCode key) {
        return table_[static_cast<std::size_t>(KeyIndexOf(key))];
    }
    // The block covers four positions, three bytes each, and goes into the first layer. What each
    // position holds is stored under the key that defaultBlock_ names there.
    void Decode(std::vector<std::uint8_t> block) {
        DecodeKeyBlock(LayerOf(table_, 0), block, defaultBlock_, 4);
    }

    std::vector<std::uint8_t> defaultBlock_;
    AssignmentTable table_{};
};

// G-keys 10 and 18 are not in the small block and still get their codes. The numbering starts over
// at the tenth: 10 gives 0x1301 and 18 gives 0x1309.
TEST_F(DecodeKeyBlockTest, DefaultBlockGivesDefaultsWithGKeyCodes) {
    Decode(defaultBlock_);
    EXPECT_EQ(Record(30).type, AssignDefault);
    EXPECT_EQ(Record(GKeyCode(1)).gKeyCode, 0x0301);
    EXPECT_EQ(Record(GKeyCode(10)).gKeyCode, 0x1301);
    EXPECT_EQ(Record(GKeyCode(18)).gKeyCode, 0x1309);
}

TEST_F(DecodeKeyBlockTest, EntriesBecomeAssignments) {
    // Macro positions count from 0 and the stored value from 1, so position 4 becomes 5. Entries
    // that name nothing usable become disabled, not default.
    const std::pair<DeviceKeyEntry, KeyAssignment> cases[] = {
        {{5, 1, 4}, {AssignMacro, 0, 5, 0, 0}},       {{2, 1, 0x05}, {AssignKey, 0, 29, 0, 0}},
        {{2, 2, 0x00}, {AssignDisabled, 0, 0, 0, 0}}, {{4, 0x81, 0}, {AssignDisabled, 0, 0, 0, 0}},
        {{5, 2, 0}, {AssignStopMacro, 0, 0, 0, 0}},   {{5, 5, 3}, {AssignFunction, 0, 3, 0, 0}},
        {{3, 0xE9, 0}, {AssignMedia, 0, 6, 0, 0}},    {{3, 0x01, 0}, {AssignDisabled, 0, 0, 0, 0}},
        {{1, 5, 1}, {AssignKey, 0, 353, 0, 0}},       {{1, 7, 7}, {AssignDisabled, 0, 0, 0, 0}},
    };
    for (const auto& [entry, expected] : cases) {
        // Only the first entry varies, the one at A's position; the other three stay at their
        // defaults.
        Decode({entry.kind, entry.sub, entry.value, 2, 1, 0x01, 6, 0xA2, 1, 0, 0, 0});
        EXPECT_EQ(Record(30), expected)
            << int{entry.kind} << " " << int{entry.sub} << " " << int{entry.value};
    }
    // A G-key keeps its code when it is assigned; a position without a default key is skipped.
    Decode({2, 2, 0x04, 2, 1, 0x01, 5, 5, 1, 2, 2, 0x05});
    EXPECT_EQ(Record(GKeyCode(1)), (KeyAssignment{AssignFunction, 0x0301, 1, 0, 0}));
    // 02 02 05 would type key 48, but the last position belongs to no key, so key 48's record must
    // stay untouched.
    EXPECT_EQ(Record(48).type, AssignDefault);
}

TEST_F(DecodeKeyBlockTest, ShortBlocksReadNothingOutside) {
    Decode({2, 2});  // cut inside the first entry
    EXPECT_EQ(Record(30).type, AssignDisabled) << "a missing entry reads as 00 00 00";
    // The call asks for 200 positions, while the block holds four and the default block is cut to
    // one entry and a stray byte. Both lengths must be respected.
    DecodeKeyBlock(LayerOf(table_, 1), defaultBlock_, std::span(defaultBlock_).first(4), 200);
    // The second layer's records start at 512, so this is key 30 there.
    EXPECT_EQ(table_[512 + 30].type, AssignDefault);
}

// Position 99 is A by default and A is assigned M, so 99 gets 02 02 10. If 107 is B by default it
// gets B's assignment, C, as 02 02 06; if its default is also A it must send the same as 99.
TEST(EncodeKeyBlock, Position107FollowsPosition99OnlyWhereTheDefaultBlockPairsThem) {
    AssignmentTable table{};
    table[48] = {AssignKey, 0, 46, 0, 0};  // B types C
    table[30] = {AssignKey, 0, 50, 0, 0};  // A types M
    struct Case {
        const char* layout;
        DeviceKeyEntry at107;  // the default entry there
        DeviceKeyEntry expected;
    };
    const Case cases[] = {
        {"107 is a key of its own (B)", {2, 2, 0x05}, {2, 2, 0x06}},
        {"107 is a second contact of 99 (A)", {2, 2, 0x04}, {2, 2, 0x10}},
    };
    for (const Case& c : cases) {
        KeyBlock defaults{};
        StoreEntry(defaults, 99, {2, 2, 0x04});
        StoreEntry(defaults, 107, c.at107);
        bool playsMacro = false;
        const KeyBlock block = EncodeKeyBlock(table, 0, {}, defaults, 128, playsMacro);
        EXPECT_EQ(EntryAt(block, 99), (DeviceKeyEntry{2, 2, 0x10})) << c.layout;
        EXPECT_EQ(EntryAt(block, 107), c.expected) << c.layout;
    }
}

}  // namespace
}  // namespace tarnix
