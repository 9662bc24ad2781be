#include "model/key_button_table.h"

#include <gtest/gtest.h>

#include <set>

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
    EXPECT_FALSE(KeyButtonRowOf(kFnControlId));
}

TEST(KeyButtonTable, LayoutKeysAndGKeys) {
    const KeyButton& a = KeyButtonTable()[0];
    EXPECT_EQ(LayoutKeyOf(a), "KEY_01E");
    EXPECT_EQ(a.keyPosition, 64);
    const KeyButton& rightCtrl = KeyButtonTable()[*KeyButtonRowOf(1089)];
    EXPECT_EQ(LayoutKeyOf(rightCtrl), "KEY_09D");
    EXPECT_EQ(GKeyControlId(1), 1000);
    EXPECT_EQ(GKeyControlId(5), 1004);
    EXPECT_EQ(GKeyControlId(6), 1140);
    EXPECT_EQ(GKeyControlId(9), 1143);
    EXPECT_EQ(GKeyLayoutKey(9), "FUNC_G9");
}

}  // namespace
}  // namespace tarnix
