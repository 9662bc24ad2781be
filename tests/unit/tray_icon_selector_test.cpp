/*
 * Logs the icons that TrayIconSelector hands to its callback and compares them with the expected
 * sequence: seven calls, five icons.
 */
#include "platform/tray_icon_selector.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnix {
namespace {

TEST(TrayIconSelector, ShowsEachChangeOnceAndReturnsToTheNormalIcon) {
    std::vector<int> shown;
    TrayIconSelector selector([&](int icon) { shown.push_back(icon); });
    selector.SetTrayIconState(false, 0);  // an event's end before any connection
    selector.SetTrayIconState(false, kIconPresent);
    selector.SetTrayIconState(false, kIconPresent);  // the same again: no change
    selector.SetTrayIconState(true, 0);
    selector.SetTrayIconState(true, 0);
    // Ending the indicator with icon 0 brings back kIconPresent, so the selector has to remember
    // the icon set before the indicator began.
    selector.SetTrayIconState(false, 0);
    selector.SetTrayIconState(false, kIconAbsent);
    EXPECT_EQ(shown,
              (std::vector{kIconAbsent, kIconPresent, kIconIndicator, kIconPresent, kIconAbsent}));
    EXPECT_EQ(selector.Shown(), kIconAbsent);
}

}  // namespace
}  // namespace tarnix
