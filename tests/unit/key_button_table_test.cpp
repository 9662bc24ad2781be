/*
 * Checks the fixed table of on-screen key buttons against the tables it must agree with: key
 * names, layout keys and the built-in default block. Each row ties a control id to a key code and
 * a position on the keyboard, and a duplicate in any of the three would make two buttons act as
 * one.
 */
#include "model/key_button_table.h"

#include <gtest/gtest.h>

#include <set>

#include "model/default_key_block.h"
#include "model/key_assignment.h"
#include "model/key_table.h"

namespace tarnix {
namespace {

TEST(KeyButtonTable, RowsAreDistinctKeysWithNamesAndPositions) {
    std::set<int> ids, positions;
    std::set<KeyCode> codes;
    for (const KeyButton& button : KeyButtonTable()) {
        EXPECT_TRUE(ids.insert(button.controlId).second) << button.controlId;
        EXPECT_TRUE(codes.insert(button.keyCode).second) << button.keyCode;
        EXPECT_TRUE(positions.insert(button.keyPosition).second) << button.keyPosition;
        EXPECT_FALSE(KeySlotOf(button.keyCode).languageKey.empty()) << button.keyCode;
        EXPECT_LT(button.keyPosition, 126) << "every key fits the 126-key variant";
        EXPECT_NE(button.keyPosition, kFnKeyPosition);
        EXPECT_NE(button.keyPosition, kGKeyKeyPosition);
    }
    // Fn has no row, so code that looks up a row by control id must handle it apart.
    EXPECT_FALSE(KeyButtonRowOf(kFnControlId));
}

TEST(KeyButtonTable, LayoutKeysAndGKeys) {
    const KeyButton& a = KeyButtonTable()[0];
    // The name ends in the key's slot in three hex digits: key 30 is 01E.
    EXPECT_EQ(LayoutKeyOf(a), "KEY_01E");
    EXPECT_EQ(a.keyPosition, 64);
    const KeyButton& rightCtrl = KeyButtonTable()[*KeyButtonRowOf(1089)];
    EXPECT_EQ(LayoutKeyOf(rightCtrl), "KEY_09D");
    EXPECT_EQ(GKeyControlId(1), 1000);
    EXPECT_EQ(GKeyControlId(5), 1004);
    // The control ids are not one run: G-keys 1 to 5 start at 1000, and from the sixth on they
    // start at 1140.
    EXPECT_EQ(GKeyControlId(6), 1140);
    EXPECT_EQ(GKeyControlId(9), 1143);
    EXPECT_EQ(GKeyLayoutKey(9), "FUNC_G9");
}

TEST(BuiltInDefaultKeyBlock, EveryButtonsKeyDecodesAtItsPosition) {
    const KeyBlock block = BuiltInDefaultKeyBlock();
    for (const KeyButton& button : KeyButtonTable()) {
        // Ties the two tables together: a position changed in one of them alone makes the block
        // decode to another key here.
        EXPECT_EQ(DecodeKeyEntry(EntryAt(block, static_cast<unsigned>(button.keyPosition))),
                  button.keyCode)
            << button.keyCode;
    }
    EXPECT_EQ(EntryAt(block, 64), (DeviceKeyEntry{2, 2, 0x04}));
    EXPECT_EQ(EntryAt(block, 105), (DeviceKeyEntry{2, 1, 0x01})) << "left Ctrl as a modifier";
    EXPECT_EQ(EntryAt(block, kFnKeyPosition), DeviceKeyEntry{});
}

}  // namespace
}  // namespace tarnix
