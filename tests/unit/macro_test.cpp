/*
 * Checks the binary macro image in both directions, along with the helpers of MacroRecord and
 * macro lists. BuildMacroImage lays out a 16-byte header, a table of two-byte offsets and then the
 * macros, with or without names; DecodeMacroImage reads that back and must cope with damaged
 * bytes. Some details do not survive the round trip: ids are numbered anew by position, delays
 * lose their last digit, and missing names are made up from a text prefix.
 */
#include "model/macro.h"

#include <gtest/gtest.h>

#include "fake_texts.h"

namespace tarnix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `actions` must fit the record's fixed array, because the copy is unchecked.
MacroRecord Macro(std::u16string_view name, std::uint8_t cycles, std::vector<MacroAction> actions,
                  std::uint16_t id = 1) {
    MacroRecord macro;
    macro.SetName(name);
    macro.cycleCount = cycles;
    macro.id = id;
    macro.actionCount = static_cast<std::uint16_t>(actions.size());
    std::copy(actions.begin(), actions.end(), macro.actions);
    return macro;
}

// Supplies the prefix for macros without a stored name, so the second one becomes "Macro2".
const testing::FakeTexts kTexts(testing::FakeTexts::Table{{"MACRO_NEW_PREFIX", "Macro"}});

TEST(MacroImage, EmptyListIsAHeaderOnly) {
    EXPECT_EQ(BuildMacroImage({}, true),
              (Bytes{0xAA, 0x55, 0x10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BuildMacroImage({}, false)[6], 0);
}

TEST(MacroImage, WorkedExampleWithAndWithoutNames) {
    // The size is 16 for the header, 2 for the offset, 4 for the macro's own header, 4 for one
    // action and 4 for two UTF-16 characters: 30. Without names the last 4 fall away.
    const std::vector<MacroRecord> macros = {Macro(u"ab", 1, {{25, 30, 0}})};
    EXPECT_EQ(MacroImageSizesOf(macros).withNames, 30u);
    EXPECT_EQ(MacroImageSizesOf(macros).withoutNames, 26u);
    // Byte 2 holds the size, byte 4 the macro count and byte 6 the names flag. The offset 0x12 =
    // 18 points just past the table. There the macro gives its action count in two bytes, its
    // cycle count and its name length in characters; the actions come before the name.
    EXPECT_EQ(BuildMacroImage(macros, true),
              (Bytes{0xAA, 0x55, 30,   0,    1,    0,    1,    0,    0,    0,    0,    0,
                     0,    0,    0,    0,    0x12, 0x00,  //
                     0x01, 0x00, 0x01, 0x02, 0x02, 0xA0, 0x02, 0x04, 0x61, 0x00, 0x62, 0x00}));
    const Bytes withoutNames = BuildMacroImage(macros, false);
    ASSERT_EQ(withoutNames.size(), 26u);
    EXPECT_EQ(withoutNames[2], 26);
    EXPECT_EQ(withoutNames[21], 0) << "name length 0";
}

TEST(MacroImage, ActionWords) {
    struct Case {
        MacroAction action;
        Bytes word;
    };
    // The delay is stored in units of 10 ms, so 1000 becomes 100 = 0x64. The top bit of the second
    // byte is set for a press and clear for a release. 40960 / 10 = 4096 is one more than 12 bits
    // can hold and leaves 0.
    const Case cases[] = {
        {{0, 42, 1}, {0x00, 0x20, 0x01, 0x02}},      // release left Shift
        {{1000, 354, 0}, {0x64, 0x90, 0x05, 0xFF}},  // press wheel down
        {{0, 288, 0}, {0x00, 0xB0, 0xE2, 0x00}},     // press mute
        {{40960, 30, 1}, {0x00, 0x20, 0x02, 0x04}},  // the delay wraps in 12 bits
        {{0, 350, 0}, {0x00, 0xC0, 0x81, 0x00}},     // press Power: system control
        {{0, 84, 0}, {0x00, 0x80, 0x00, 0x00}},      // Sys Req has no code
    };
    for (const Case& c : cases) {
        const Bytes image = BuildMacroImage(std::vector{Macro(u"", 1, {c.action})}, false);
        // With one macro the first action starts at 16 + 2 + 4 = 22.
        EXPECT_EQ(Bytes(image.begin() + 22, image.end()), c.word) << c.action.keyCode;
    }
}

TEST(MacroImage, DecodesWhatWasBuilt) {
    const std::vector<MacroRecord> macros = {Macro(u"ab", 1, {{25, 30, 0}, {1000, 354, 1}}),
                                             Macro(u"second", 3, {{0, 288, 0}}, 9)};
    const MacroList decoded = DecodeMacroImage(BuildMacroImage(macros, true), kTexts);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].id, 1);
    // The second macro was built with id 9, but the image stores no ids.
    EXPECT_EQ(decoded[1].id, 2) << "ids follow the positions";
    EXPECT_EQ(decoded[0].Name(), u"ab");
    EXPECT_EQ(decoded[1].cycleCount, 3);
    ASSERT_EQ(decoded[0].Actions().size(), 2u);
    EXPECT_EQ(decoded[0].Actions()[0], (MacroAction{20, 30, 0})) << "the 10 ms unit truncates";
    EXPECT_EQ(decoded[0].Actions()[1], (MacroAction{1000, 354, 1}));

    const MacroList unnamed = DecodeMacroImage(BuildMacroImage(macros, false), kTexts);
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_EQ(unnamed[1].Name(), u"Macro2");
}

TEST(MacroImage, DamagedImagesNeverReadOutside) {
    const std::vector<MacroRecord> macros = {Macro(u"ab", 1, {{25, 30, 0}}),
                                             Macro(u"cd", 1, {{25, 31, 0}})};
    // The whole image is 44 bytes: macros start at 20 and 32, and the offset of the second is
    // stored at bytes 18 and 19.
    const Bytes good = BuildMacroImage(macros, true);
    struct Case {
        const char* what;
        Bytes image;
        std::size_t macros;
    };
    Bytes noMagic = good;
    noMagic[0] = 0;
    Bytes hugeCount = good;
    hugeCount[4] = 0xFF;
    hugeCount[5] = 0xFF;
    Bytes offsetOutside = good;
    // The offset becomes 0xF0 = 240, far past the 44 bytes, which costs the second macro but not
    // the first.
    offsetOutside[18] = 0xF0;
    Bytes tooManyActions = good;
    tooManyActions[good[18] + 1] = 0x40;  // second macro claims 0x4001 actions
    Bytes declaredLarger = good;
    // The header now claims 0x402C bytes, so reading must be bounded by the real buffer and not by
    // this field.
    declaredLarger[3] = 0x40;
    const Case cases[] = {
        {"whole", good, 2},
        {"no magic", noMagic, 0},
        {"cut in the offset table", Bytes(good.begin(), good.begin() + 17), 0},
        {"cut in the second macro", Bytes(good.begin(), good.end() - 1), 1},
        {"count beyond the table", hugeCount, 0},
        {"offset outside", offsetOutside, 1},
        {"actions past the end", tooManyActions, 1},
        {"declared size beyond the buffer", declaredLarger, 2},
        {"shorter than a header", Bytes{0xAA, 0x55}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeMacroImage(c.image, kTexts).size(), c.macros) << c.what;
}

TEST(MacroList, PositionsAndIds) {
    const std::vector<MacroRecord> macros = {Macro(u"a", 1, {}, 4), Macro(u"b", 1, {}, 7)};
    EXPECT_EQ(MacroPositionOf(macros, 7), 1);
    EXPECT_EQ(MacroPositionOf(macros, 4), 0);
    // An unknown id gives position 0, the same answer as for the first macro.
    EXPECT_EQ(MacroPositionOf(macros, 99), 0);
    EXPECT_EQ(MacroIdAt(macros, 1), 7);
    // Positions outside the list, on either side, give id 0.
    EXPECT_EQ(MacroIdAt(macros, 2), 0);
    EXPECT_EQ(MacroIdAt(macros, -1), 0);
}

TEST(MacroRecord, NamesAreCutAndBounded) {
    MacroRecord macro;
    macro.SetName(std::u16string(300, u'x'));
    // The array has 250 units, and SetName keeps the last one for the terminator.
    EXPECT_EQ(macro.Name().size(), 249u);
    std::fill(std::begin(macro.name), std::end(macro.name), u'y');  // no terminator at all
    EXPECT_EQ(macro.Name().size(), 250u);
    // Actions() limits a count that is too large to the 4000 slots of the array.
    macro.actionCount = 9999;
    EXPECT_EQ(macro.Actions().size(), 4000u);
}

}  // namespace
}  // namespace tarnix
