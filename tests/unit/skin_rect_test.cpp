/*
 * Checks how a layout value becomes a rectangle, first from text and then through a layout file.
 * Whatever cannot be used ends as the default rectangle, which counts as hidden, so callers get a
 * rectangle and no error.
 */
#include "ui/skin/skin_rect.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace tarnix {
namespace {

// A space may follow a comma but not precede one, and left or top may be negative while a width
// may not. 99999999999 does not fit a 32-bit int.
TEST(SkinRect, ParsesFourNumbersAndFallsBackToTheHiddenDefault) {
    struct Case {
        const char* value;
        SkinRect expected;
    };
    const SkinRect hidden{};
    for (const Case& c : {
             Case{"10,20,30,40", {10, 20, 30, 40}},
             Case{" 10, 20,30,40 trailing text", {10, 20, 30, 40}},
             Case{"10 ,20,30,40", hidden},
             Case{"-5,+7,0,0", {-5, 7, 0, 0}},
             Case{"1,1,1,1,x", hidden},
             Case{"10,20,30", hidden},
             Case{"10,20", hidden},
             Case{"", hidden},
             Case{"a,b,c,d", hidden},
             Case{"10;20;30;40", hidden},
             Case{"10,20,-30,40", hidden},
             Case{"99999999999,0,1,1", hidden},
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseSkinRect(c.value), c.expected);
    }
    EXPECT_TRUE(hidden.IsHidden());
    // One coordinate at 1 is not enough to hide a control.
    EXPECT_FALSE((SkinRect{10, 1, 5, 5}.IsHidden()));
}

TEST(SkinRect, ReadsFromTheLayoutFileWithTheDefaultForMissingKeys) {
    testing::TempFolder folder;
    const CIniFile layout(folder.Write("Main.ini", "[BUTTONINFO]\nCONTROL_OK=10,20,30,40\n"));
    // Section and key match in any letter case.
    EXPECT_EQ(ReadSkinRect(layout, "buttoninfo", "control_ok"), (SkinRect{10, 20, 30, 40}));
    EXPECT_TRUE(ReadSkinRect(layout, "BUTTONINFO", "CONTROL_CANCEL").IsHidden());
    EXPECT_TRUE(ReadSkinRect(CIniFile(folder.File("absent.ini")), "BUTTONINFO", "X").IsHidden());
}

}  // namespace
}  // namespace tarnix
