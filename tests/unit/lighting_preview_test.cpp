// The lighting preview against frames worked out by hand from its colour wheel, level curves,
// key grid, rings and snake order.
#include "lighting/lighting_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tarnix {
namespace {

// Splits a number written as 0xRRGGBB. The casts keep the low eight bits, so for 0xFF9800 the
// shift by 8 gives 0xFF98 and the cast leaves 0x98 for green.
constexpr Rgb Hex(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}
constexpr Rgb kWhite = Hex(0xFFFFFF);
constexpr Rgb kRed = Hex(0xFF0000);
constexpr Rgb kBlack = Hex(0x000000);
// This key has no outline in several modes, so tests that walk a whole frame must leave it out or
// expect nullopt for it.
constexpr int kRightWindows = 1087;

// A key that shows no colour also gives nullopt, so a control id that is not in the frame is
// reported as a failure of its own. Without that, a mistyped id would satisfy a test that expects
// no outline.
std::optional<Rgb> Outline(const PreviewFrame& frame, int controlId) {
    for (const PreviewKey& key : frame.keys) {
        if (key.controlId == controlId) return key.outline;
    }
    ADD_FAILURE() << "no key button " << controlId;
    return std::nullopt;
}

// Returns a preview that has been restarted but not stepped, so the caller's first Step gives step
// 1. The fixed seed keeps the random modes repeatable.
LightingPreview Started(int mode, int direction, Rgb colour, bool multicolour,
                        std::uint32_t seed = 1) {
    LightingPreview preview;
    preview.Restart({mode, direction, colour, multicolour}, seed);
    return preview;
}

// Counts from where the preview stands, not from its restart: on a new preview StepTo(p, 3)
// reaches step 3, but after one earlier Step it reaches step 4. The result is a reference, so a
// frame that must outlast further steps has to be copied.
const PreviewFrame& StepTo(LightingPreview& preview, int step) {
    for (int i = 1; i < step; ++i)
        preview.Step();
    return preview.Step();
}

// Hand-worked single keys: wheel[i] from the ramps, curve levels from their tables.
TEST(LightingPreview, FramesWorkedOutFromTheTables) {
    // step is counted from the restart, and controlId picks the one key whose outline is compared.
    struct Case {
        const char* what;
        PreviewSettings settings;
        int step;
        int controlId;
        Rgb expected;
    };
    // The labels give the table entry behind each colour. In mode 2 forwards the entry is 4 per
    // step plus 5 per column, with column 0 already at 5: step 1 gives 4 + 5 = 9 for column 0 and
    // 4 + 15 = 19 for column 2. In mode 18 each group lies 21 entries past the one before, as 23
    // and 44 show. The colours listed for one wheel entry agree across modes, so a changed wheel
    // breaks several rows together.
    const Case cases[] = {
        {"mode 1 colour, column 0 at wave[7]", {1, 255, kRed, false}, 1, 1083, Hex(0x2A0000)},
        {"mode 1 colour, column 1 at wave[14]", {1, 255, kRed, false}, 1, 1029, Hex(0x450000)},
        {"mode 1 backwards, column 0 at wave[89]", {1, 0, kRed, false}, 1, 1082, Hex(0x270000)},
        {"mode 1 backwards, column 1 at wave[0]", {1, 0, kRed, false}, 1, 1029, Hex(0x160000)},
        {"mode 1 multicolour, column 2 at wheel[27]", {1, 255, kRed, true}, 1, 1022, Hex(0xFFC800)},
        {"mode 2 pulse, column 0 at pulse[9]", {2, 255, kWhite, false}, 1, 1083, Hex(0x5E5E5E)},
        {"mode 2 pulse, column 2 at pulse[19]", {2, 255, kWhite, false}, 1, 1022, Hex(0xEAEAEA)},
        {"mode 2 pulse, backwards wraps to pulse[127]", {2, 0, kWhite, false}, 1, 1083, kBlack},
        // Step 27: the counter is 108, column 3 lands exactly on 128 and reads 0; column 4
        // goes past and wraps to 5.
        {"mode 2 pulse on entry 128", {2, 255, kWhite, false}, 27, 1010, kBlack},
        {"mode 2 pulse past 128", {2, 255, kWhite, false}, 27, 1011, Hex(0x212121)},
        {"mode 2 multicolour, column 1 at wheel[9]", {2, 255, kRed, true}, 1, 1029, Hex(0xFF2000)},
        {"mode 3 colour, snake key 0 at wave[4]", {3, 255, kRed, false}, 1, 1093, Hex(0x210000)},
        {"mode 3 colour, snake key 1 at wave[9]", {3, 255, kRed, false}, 1, 1092, Hex(0x310000)},
        {"mode 3 multicolour, snake key 2 at wheel[14]",
         {3, 255, kRed, true},
         1,
         1091,
         Hex(0xFF4100)},
        {"mode 5 breath, level 4", {5, 0, kWhite, false}, 1, 1052, Hex(0x040404)},
        {"mode 5 breath, top at step 32", {5, 0, Hex(0x123456), false}, 32, 1052, Hex(0x123456)},
        {"mode 5 multicolour, column 1 wheel[7] dimmed",
         {5, 0, kRed, true},
         32,
         1029,
         Hex(0xFF1600)},
        {"mode 6 colour", {6, 0, Hex(0x00FF80), false}, 1, 1090, Hex(0x00FF80)},
        {"mode 6 rings: O at wheel[131]", {6, 0, kRed, true}, 1, 1052, Hex(0x0700FF)},
        {"mode 6 rings: group 5 at wheel[76]", {6, 0, kRed, true}, 1, 1014, Hex(0x00FF32)},
        {"mode 6 rings: group 11 at wheel[10]", {6, 0, kRed, true}, 1, 1118, Hex(0xFF2600)},
        {"mode 6 rings: group 11 at wheel[10]", {6, 0, kRed, true}, 1, 1107, Hex(0xFF2600)},
        {"mode 11: snake key 0 from 33 to 36", {11, 0, kRed, false}, 1, 1093, Hex(0xC2FF00)},
        {"mode 11: snake key 1 from 66 to 69", {11, 0, kRed, false}, 1, 1092, Hex(0x00FF0E)},
        {"mode 11: snake key 63 laid out at 192 becomes 0",
         {11, 0, kRed, false},
         1,
         1076,
         Hex(0xFF0100)},
        {"mode 11: snake key 0 at 39", {11, 0, kRed, false}, 2, 1093, Hex(0x9EFF00)},
        {"mode 12: row 0 at wheel[3]", {12, 255, kRed, false}, 1, 1022, Hex(0xFF0700)},
        {"mode 12: row 5 at wheel[163]", {12, 255, kRed, false}, 1, 1083, Hex(0xFF00CE)},
        {"mode 18: group 0 at wheel[23]", {18, 255, kRed, false}, 1, 1052, Hex(0xFF9800)},
        {"mode 18: group 1 at wheel[44]", {18, 255, kRed, false}, 1, 1038, Hex(0x68FF00)},
        {"mode 18: the counter ran on to 62, then 64 + 21",
         {18, 255, kRed, false},
         2,
         1052,
         Hex(0x00FF81)},
        {"mode 18 gathering: 0 - 2 gives 192, + 21 gives 21",
         {18, 0, kRed, false},
         1,
         1052,
         Hex(0xFF8100)},
    };
    // Each case restarts a preview of its own with seed 1, so rows can be added or moved without
    // changing the others.
    for (const Case& c : cases) {
        LightingPreview preview;
        preview.Restart(c.settings, 1);
        EXPECT_EQ(Outline(StepTo(preview, c.step), c.controlId), c.expected) << c.what;
    }
}

TEST(LightingPreview, ModeFourRepeatsAfter96Steps) {
    // Mode 4 moves two wheel entries a step, forwards for 255 and backwards for 0, so the two
    // directions differ from the first frame on.
    for (const auto& [direction, first] : {std::pair{255, Hex(0xFF0500)}, {0, Hex(0xFF0002)}}) {
        LightingPreview preview = Started(4, direction, kRed, false);
        // Copied, because this frame is compared again after 96 more steps.
        const PreviewFrame one = preview.Step();
        for (const PreviewKey& key : one.keys) {
            const std::optional<Rgb> expected =
                key.controlId == kRightWindows ? std::nullopt : std::optional(first);
            EXPECT_EQ(key.outline, expected) << key.controlId;
        }
        // One step is done already, so 95 more make 96. At two entries a step that is 192, one
        // full turn of the wheel, and the next step must repeat the first frame in either
        // direction.
        const PreviewFrame ninetySix = StepTo(preview, 95);
        EXPECT_EQ(Outline(ninetySix, 1052), Hex(0xFF0100)) << "wheel[0] after 96 steps";
        EXPECT_EQ(preview.Step(), one) << direction;
    }
}

// The wave's lowest level is 22, the 0x16 in the table test above. Asking for equality over 200
// steps shows both that no key goes darker and that the floor is reached. Red is used so that the
// red channel alone carries the level; green and blue must stay 0.
TEST(LightingPreview, ModeOneWithAColourNeverFallsBelowTheWaveFloor) {
    for (int direction : {0, 255}) {
        LightingPreview preview = Started(1, direction, kRed, false);
        int darkest = 255;
        for (int step = 0; step < 200; ++step) {
            for (const PreviewKey& key : preview.Step().keys) {
                if (!key.outline) continue;
                EXPECT_EQ(key.outline->green + key.outline->blue, 0);
                darkest = std::min<int>(darkest, key.outline->red);
            }
        }
        EXPECT_EQ(darkest, 22) << direction;
    }
}

// Sparkles and ripples: a key lit at 255 shows after its first decay and then follows the
// mode's decay steps.
TEST(LightingPreview, LitKeysFadeByTheirModesDecaySteps) {
    LightingPreview sparkles = Started(10, 0, kWhite, false);
    const PreviewFrame first = sparkles.Step();
    std::vector<int> lit;
    for (const PreviewKey& key : first.keys) {
        // 0xEB is 235, which is 255 less a first decay of 20. The remaining keys must be black,
        // apart from Right Windows, which has no outline to compare.
        if (key.outline == Hex(0xEBEBEB)) {
            lit.push_back(key.controlId);
        } else if (key.controlId != kRightWindows) {
            EXPECT_EQ(key.outline, kBlack) << key.controlId;
        }
    }
    // ASSERT, because the loop below reads lit[0] and must not run on an empty list.
    ASSERT_EQ(lit.size(), 3u) << "three sparkles a step";
    // Continues from 235: down by 20 to 115, by 16 to 51, by 10 to 31, by 5 to 16 and then by 1.
    // The steps shrink as the key gets darker.
    const int levels[] = {215, 195, 175, 155, 135, 115, 99, 83, 67, 51, 41, 31, 26, 21, 16, 15};
    for (int level : levels) {
        const std::uint8_t l = static_cast<std::uint8_t>(level);
        EXPECT_EQ(Outline(sparkles.Step(), lit[0]), (Rgb{l, l, l}));
    }

    // Mode 13 from the middle key (P): 255 - 80, - 80, - 50, - 20, - 5, - 5, - 1 ...
    LightingPreview ripple = Started(13, 0, kWhite, false);
    // The closing 175 is step 13, where P is lit afresh by the next ripple instead of fading on
    // from 9.
    const int centre[] = {175, 95, 45, 25, 20, 15, 14, 13, 12, 11, 10, 9, 175};
    for (int level : centre) {
        const std::uint8_t l = static_cast<std::uint8_t>(level);
        EXPECT_EQ(Outline(ripple.Step(), 1053), (Rgb{l, l, l}));
    }
    // Step 1 alone shows the first decay of the other ripple modes and the key they start from:
    // 0xEB is 255 - 20 for modes 16 and 15, 0xE1 is 255 - 30 for mode 14.
    EXPECT_EQ(Outline(Started(16, 0, kWhite, false).Step(), 1053), Hex(0xEBEBEB));
    EXPECT_EQ(Outline(Started(14, 0, kWhite, false).Step(), 1083), Hex(0xE1E1E1));
    EXPECT_EQ(Outline(Started(15, 0, kWhite, false).Step(), 1022), Hex(0xEBEBEB));
}

// The ripple front of mode 13 is a square ring around P that grows a cell a step.
TEST(LightingPreview, RippleFrontsGrowAsRings) {
    LightingPreview preview = Started(13, 0, kWhite, false);
    // Stops at 12 because the mode starts its next ripple from P at step 13. By then the front is
    // 11 cells out, which is the distance from P to column 0.
    for (int step = 1; step <= 12; ++step) {
        const PreviewFrame& frame = preview.Step();
        for (int c = 0; c < kGridColumns; ++c) {
            for (int r = 0; r < kGridRows; ++r) {
                const int id = PreviewKeyGrid()[c][r];
                // The larger of the column and row distances from P at column 11, row 2, gives
                // square rings: step 1 is P alone, step 2 the cells touching it, diagonals
                // included. Cells without a key are skipped.
                if (id == kNoGridKey || std::max(std::abs(c - 11), std::abs(r - 2)) != step - 1)
                    continue;
                // 0xAF is 175, the level after one decay of 80, so a key here was lit in this very
                // step.
                EXPECT_EQ(Outline(frame, id), Hex(0xAFAFAF)) << "step " << step << " key " << id;
            }
        }
    }
}

// Follows mode 14 through its script: a pair of keys at step 21, a ripple from O at step 52, then
// on until column 0 lights up again. A key lit in the current step shows 0xE1, which is 225, and
// that is how a new light is told from a fading one.
TEST(LightingPreview, ScriptedRippleStartsOverOnceKeypadEnterHasFaded) {
    LightingPreview preview = Started(14, 0, kWhite, false);
    const Rgb fresh = Hex(0xE1E1E1);
    EXPECT_EQ(Outline(StepTo(preview, 21), 1093), fresh) << "first pair";
    // Frame reads the current picture without advancing, so both keys of the pair are checked in
    // the same step.
    EXPECT_EQ(Outline(preview.Frame(), 1113), fresh) << "first pair";
    // 31 steps on from step 21 is step 52, which is why the loop below begins at 53.
    EXPECT_EQ(Outline(StepTo(preview, 31), 1052), fresh) << "ripple from O";
    bool enterLit = false;
    std::optional<Rgb> enterBefore;
    // The limit of 400 only keeps a script that never restarts from looping for ever; the normal
    // way out is the return.
    for (int step = 53; step < 400; ++step) {
        const PreviewFrame& frame = preview.Step();
        // Stays true once keypad Enter has been lit, since the key fades again long before column
        // 0 is looked at.
        enterLit = enterLit || Outline(frame, 1118) == fresh;
        // The ripple passes column 0 before it reaches keypad Enter; after that, column 0 is
        // lit only by the script starting over.
        if (enterLit && Outline(frame, 1083) == fresh) {
            EXPECT_EQ(enterBefore, kBlack) << "starts over once keypad Enter has faded";
            return;
        }
        // Stored after the check, so at the restart it still holds the outline of the step before.
        // The key must already be black by then.
        enterBefore = Outline(frame, 1118);
    }
    ADD_FAILURE() << "the script never started over";
}

TEST(LightingPreview, RightWindowsKeyNeverShowsAColourInSnakeModes) {
    // Multicolour is on here, and 300 steps give the random modes time to reach many keys. ASSERT
    // ends the test at the first wrong frame instead of reporting hundreds.
    for (int mode : {3, 10, 11, 13, 14, 15, 16}) {
        LightingPreview preview = Started(mode, 255, kWhite, true);
        for (int step = 0; step < 300; ++step)
            ASSERT_EQ(Outline(preview.Step(), kRightWindows), std::nullopt) << mode;
    }
}

TEST(LightingPreview, ModesWithoutAPictureSwitchEveryOutlineOff) {
    for (int mode : {7, 8, 9, 17, 19, 20}) {
        // Starts in mode 4, which lights the keys, and changes over with SetSettings instead of
        // Restart. The next frame must therefore clear outlines that were really there.
        LightingPreview preview = Started(4, 0, kWhite, true);
        preview.Step();
        preview.SetSettings({mode, 0, kWhite, true});
        const PreviewFrame& frame = preview.Step();
        EXPECT_EQ(frame.look, mode == 20 ? PreviewLook::kPerKeyColours : PreviewLook::kDark);
        for (const PreviewKey& key : frame.keys)
            EXPECT_EQ(key.outline, std::nullopt) << mode;
    }
    // Being a preview mode is separate from having a picture: 17 counts as one though its frame is
    // dark, while 19 does not. 0 and 21 check both ends of the range.
    EXPECT_FALSE(IsPreviewMode(0));
    EXPECT_TRUE(IsPreviewMode(17));
    EXPECT_FALSE(IsPreviewMode(19));
    EXPECT_TRUE(IsPreviewMode(20));
    EXPECT_FALSE(IsPreviewMode(21));
}

// The window stops stepping a mode that does not animate: every mode whose frames change must
// say so, or its keys would stand still on screen.
TEST(LightingPreview, AModeAnimatesExactlyWhenItsFramesChange) {
    // Runs from 0 to 21 to take in numbers that are no preview mode. PreviewModeAnimates is given
    // the mode alone, so its answer has to hold with multicolour on and off.
    for (int mode = 0; mode <= 21; ++mode) {
        for (const bool multicolour : {true, false}) {
            LightingPreview preview = Started(mode, 255, Hex(0xC82800), multicolour, 7);
            PreviewFrame previous = preview.Step();
            bool changed = false;
            // Ends at the first difference between neighbouring frames. A mode whose first change
            // came after more than 300 steps would count as still.
            for (int step = 0; step < 300 && !changed; ++step) {
                changed = preview.Step() != previous;
                previous = preview.Frame();
            }
            EXPECT_EQ(changed, PreviewModeAnimates(mode))
                << "mode " << mode << (multicolour ? " multicolour" : "");
        }
    }
}

// Two previews with seed 7 are stepped side by side and must agree at each step, while a third
// runs with seed 8. After 121 steps the first is restarted with the same settings and seed and
// must show its first frame again, so nothing of the earlier run may survive a Restart.
TEST(LightingPreview, ASeedGivesTheSameFramesAndRestartGivesStepOneAgain) {
    for (int mode : {2, 10, 11, 13, 14, 15, 18}) {
        const PreviewSettings settings{mode, 255, kRed, true};
        LightingPreview a = Started(mode, 255, kRed, true, 7);
        LightingPreview b = Started(mode, 255, kRed, true, 7);
        LightingPreview other = Started(mode, 255, kRed, true, 8);
        const PreviewFrame firstStep = a.Step();
        b.Step();
        other.Step();
        bool seedShows = false;
        for (int step = 0; step < 120; ++step) {
            ASSERT_EQ(a.Step(), b.Step()) << mode;
            // The first preview has just been stepped in the line above, so its Frame and the
            // third preview's Step belong to the same step number.
            seedShows = seedShows || other.Step() != a.Frame();
        }
        // A visible effect of the seed is demanded of these two modes only; for the others in the
        // list the test makes no claim either way.
        if (mode == 10 || mode == 13) {
            EXPECT_TRUE(seedShows) << mode;
        }
        a.Restart(settings, 7);
        EXPECT_EQ(a.Step(), firstStep) << mode;
    }
}

// Three forward steps of two entries lead to wheel[6], and turning the direction round takes the
// next step back to wheel[4]. Had SetSettings started the mode over, the frame would be 0xFF0002,
// the first backward frame of mode 4.
TEST(LightingPreview, EditsWithoutModeSelectionKeepThePhase) {
    LightingPreview preview = Started(4, 255, kRed, false);
    StepTo(preview, 3);  // wheel[6]
    preview.SetSettings({4, 0, kRed, false});
    EXPECT_EQ(Outline(preview.Step(), 1052), Hex(0xFF0A00)) << "wheel[4]";
}

}  // namespace
}  // namespace tarnix
