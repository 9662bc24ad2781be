/*
 * Checks how keystrokes with time stamps become macro steps. The recorder inserts into the
 * MacroActionList it was given, so the tests feed it presses and releases and then read the list.
 * Each pause is stored in the step before it, either as a fixed 50 ms or as measured time. The
 * return value tells whether the keystroke was swallowed, which also holds for repeats and for
 * steps that no longer fit. The recorder remembers earlier keystrokes, so the order and times of
 * the calls decide the result.
 */
#include "model/macro_recorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnix {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<MacroAction>;

constexpr KeyCode kA = 30;
constexpr KeyCode kB = 48;
constexpr KeyCode kPrintScreen = 311;
constexpr KeyCode kLeftWindows = 347;
constexpr KeyCode kMute = 288;

class MacroRecorderTest : public ::testing::Test {
  protected:
    bool Press(KeyCode code, std::chrono::milliseconds at, bool autoRepeat = false) {
        return recorder_.OnKeystroke(code, false, autoRepeat, at);
    }
    bool Release(KeyCode code, std::chrono::milliseconds at, bool autoRepeat = false) {
        return recorder_.OnKeystroke(code, true, autoRepeat, at);
    }
    Rows Recorded() const { return Rows(steps_.Rows().begin(), steps_.Rows().end()); }

    // Must stay declared before `recorder_`, which is built with it: members are initialised in
    // declaration order.
    MacroActionList steps_;
    // Recording starts at 1000 ms, the point from which a first measured pause counts.
    MacroRecorder recorder_{steps_, RecordDelayMode::Fixed, 1000ms};
};

TEST_F(MacroRecorderTest, FixedDelaysAreFiftyAfterEachStep) {
    EXPECT_TRUE(Press(kA, 1300ms));
    EXPECT_TRUE(Release(kA, 1420ms));
    // The 50 that comes with the release lands in the press; the last step keeps 0 until another
    // one follows.
    EXPECT_EQ(Recorded(), (Rows{{50, kA, 0}, {0, kA, 1}}));
}

TEST_F(MacroRecorderTest, MeasuredDelaysAreThePausesBetweenKeystrokes) {
    // The 100 ms before the first press are lost, because no step stands before it. After that
    // 1400 - 1100 = 300 and 1450 - 1400 = 50.
    recorder_.SetDelayMode(RecordDelayMode::Measured);
    EXPECT_TRUE(Press(kA, 1100ms));
    EXPECT_TRUE(Release(kA, 1400ms));
    EXPECT_TRUE(Press(kB, 1450ms));
    EXPECT_EQ(Recorded(), (Rows{{300, kA, 0}, {50, kA, 1}, {0, kB, 0}}))
        << "each pause lands in the step before it";
}

TEST_F(MacroRecorderTest, AMeasuredPauseIsCappedAtTheEditorsMaximum) {
    // Longer pauses would be refused by the macro import and wrap on the keyboard.
    recorder_.SetDelayMode(RecordDelayMode::Measured);
    // The first pause is 40500 ms and is cut to 40000; the second is exactly 40000 and passes
    // unchanged.
    EXPECT_TRUE(Press(kA, 1000ms));
    EXPECT_TRUE(Release(kA, 41500ms));
    EXPECT_TRUE(Press(kB, 81500ms));
    EXPECT_TRUE(Release(kB, 81600ms));
    EXPECT_EQ(Recorded(), (Rows{{40000, kA, 0}, {40000, kA, 1}, {100, kB, 0}, {0, kB, 1}}));
}

TEST_F(MacroRecorderTest, HoldingAKeyRecordsOnePressAndOneRelease) {
    EXPECT_TRUE(Press(kA, 1010ms));
    // Both halves of a marked repeat are swallowed without a step, so only the unmarked release at
    // 1600 ends the press.
    for (auto at : {1500ms, 1530ms, 1560ms}) {
        EXPECT_TRUE(Release(kA, at, true)) << "X11 sends releases between the repeats";
        EXPECT_TRUE(Press(kA, at, true));
    }
    EXPECT_TRUE(Release(kA, 1600ms));
    EXPECT_EQ(Recorded(), (Rows{{50, kA, 0}, {0, kA, 1}}));
}

TEST_F(MacroRecorderTest, AnUnmarkedRepeatPairIsTakenBackAndATappedKeyIsNot) {
    // As X11 delivered a held key here: most repeat pairs marked, some not (same time stamps).
    recorder_.SetDelayMode(RecordDelayMode::Measured);
    EXPECT_TRUE(Press(kB, 1000ms));
    EXPECT_TRUE(Press(kA, 1010ms));
    EXPECT_TRUE(Release(kA, 1500ms, true));
    EXPECT_TRUE(Press(kA, 1500ms, true));
    // This release is recorded at first. The press with the same time stamp shows it was a repeat,
    // so the release is removed again and the press is not added.
    EXPECT_TRUE(Release(kA, 1540ms));
    EXPECT_TRUE(Press(kA, 1540ms));
    EXPECT_TRUE(Release(kA, 1580ms));
    EXPECT_TRUE(Press(kA, 1580ms));
    EXPECT_TRUE(Release(kA, 1600ms));
    // Tapped again: a release and a press at different times are both steps.
    EXPECT_TRUE(Press(kA, 1700ms));
    EXPECT_TRUE(Release(kA, 1750ms));
    EXPECT_TRUE(Release(kB, 1800ms));
    // The first press of key A gets 1600 - 1010 = 590: taking a pair back also restores the time
    // of the last real step. Counting from the repeat at 1580 would give 20.
    EXPECT_EQ(
        Recorded(),
        (Rows{{10, kB, 0}, {590, kA, 0}, {100, kA, 1}, {50, kA, 0}, {50, kA, 1}, {0, kB, 1}}));
}

TEST_F(MacroRecorderTest, AReleaseOnlyKeyGetsItsPress) {
    recorder_.SetDelayMode(RecordDelayMode::Measured);
    // With no press before it, the release adds one itself. The 200 ms since the start land in
    // that added press, the step before the release.
    EXPECT_TRUE(Release(kPrintScreen, 1200ms));
    EXPECT_EQ(Recorded(), (Rows{{200, kPrintScreen, 0}, {0, kPrintScreen, 1}}));
}

TEST_F(MacroRecorderTest, WindowsKeysAreRecordedBothWaysAndSwallowed) {
    EXPECT_TRUE(Press(kLeftWindows, 1100ms));
    EXPECT_TRUE(Press(kLeftWindows, 1600ms)) << "a repeat, with or without the repeat flag";
    EXPECT_TRUE(Press(kLeftWindows, 1630ms, true));
    EXPECT_TRUE(Release(kLeftWindows, 1700ms));
    EXPECT_EQ(Recorded(), (Rows{{50, kLeftWindows, 0}, {0, kLeftWindows, 1}}));

    // Any release ends the repeat, so the next press of the key is recorded again.
    EXPECT_TRUE(Press(kLeftWindows, 1800ms));
    EXPECT_TRUE(Press(kA, 1810ms));
    EXPECT_TRUE(Release(kA, 1820ms));
    EXPECT_TRUE(Press(kLeftWindows, 1830ms));
    // The six steps are the first press and release, the press at 1800, both strokes of key A and
    // the press at 1830. That last one counts although the Windows key was never released in
    // between.
    EXPECT_EQ(steps_.Count(), 6);
}

TEST_F(MacroRecorderTest, MediaKeysAndUnknownKeysGoOnUnrecorded) {
    // False lets the keystroke go on to its usual effect.
    EXPECT_FALSE(Press(kMute, 1100ms));
    EXPECT_FALSE(Release(kMute, 1150ms));
    EXPECT_FALSE(Press(kNoKey, 1200ms));
    EXPECT_EQ(steps_.Count(), 0);
}

TEST_F(MacroRecorderTest, StepsGoAfterTheSelectedStep) {
    steps_.Insert({100, kB, 0}, false, true);
    steps_.Insert({0, kB, 1}, false, true);
    steps_.Select(0);
    EXPECT_TRUE(Press(kA, 1100ms));
    // Key A goes between the two steps: the selected step takes the fixed 50 and the new one
    // inherits its 100. The selection moves to the new step, so the next keystroke would follow
    // it.
    EXPECT_EQ(Recorded(), (Rows{{50, kB, 0}, {100, kA, 0}, {0, kB, 1}}));
    EXPECT_EQ(steps_.Selection(), 1);
}

TEST_F(MacroRecorderTest, TheFourThousandFirstStepIsDropped) {
    for (int i = 0; i < kMaxMacroActions / 2; ++i) {
        steps_.Insert({10, kB, 0}, false, true);
        steps_.Insert({10, kB, 1}, false, true);
    }
    // The keystroke is still swallowed although the full list drops its step.
    EXPECT_TRUE(Press(kA, 1100ms));
    EXPECT_EQ(steps_.Count(), kMaxMacroActions);
    EXPECT_EQ(steps_.Rows().back().keyCode, kB);
}

// The whole number must be 1, so "11" does not count, while a leading blank is accepted. Text
// without a number means Fixed.
TEST(DelayModeFromStored, OnlyOneMeansMeasured) {
    const std::pair<const char*, RecordDelayMode> cases[] = {
        {"1", RecordDelayMode::Measured}, {" 1", RecordDelayMode::Measured},
        {"0", RecordDelayMode::Fixed},    {"2", RecordDelayMode::Fixed},
        {"-1", RecordDelayMode::Fixed},   {"", RecordDelayMode::Fixed},
        {"yes", RecordDelayMode::Fixed},  {"11", RecordDelayMode::Fixed},
    };
    for (const auto& [stored, mode] : cases)
        EXPECT_EQ(DelayModeFromStored(stored), mode) << stored;
}

}  // namespace
}  // namespace tarnix
