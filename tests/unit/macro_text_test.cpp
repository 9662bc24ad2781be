/*
 * Checks the text form of a macro in both directions: what FormatMacroText writes must parse back
 * to the same macro, and text that breaks a rule must give no macro, a line number and a reason.
 * Most tests hand text straight to Parse, while the last one goes through ReadMacroTextFile and
 * WriteMacroTextFile on real files. The tests share only a constant text table, so they can run in
 * any order.
 */
#include "model/macro_text.h"

#include <gtest/gtest.h>

#include "fake_texts.h"
#include "platform/text_encoding.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using namespace std::string_literals;

const testing::FakeTexts kTexts(testing::FakeTexts::Table{});

// ParseMacroText needs an error object to write to, so a caller that passes no pointer gets a
// local one that is dropped on return.
std::optional<MacroRecord> Parse(std::string_view text, MacroTextError* error = nullptr) {
    MacroTextError ignored;
    return ParseMacroText(text, kTexts, error != nullptr ? *error : ignored);
}

std::string Steps(int count) {
    std::string text = "name = Long\n";
    for (int i = 0; i < count; ++i)
        text += i % 2 == 0 ? "press A 10\n" : "release A 10\n";
    return text;
}

TEST(MacroText, WhatIsFormattedParsesBackToTheSameMacro) {
    MacroRecord macro;
    macro.SetName(u"Combo # 2 = best");
    macro.cycleCount = 7;
    // The entries are written straight into the array, so the count has to be set by hand;
    // Actions() is later expected to show exactly these four.
    macro.actionCount = 4;
    macro.actions[0] = {0, 42, 0};
    macro.actions[1] = {40000, 30, 0};
    macro.actions[2] = {10, 90, 1};  // a key without a name of its own comes back by number
    macro.actions[3] = {kMaxMacroDelayMs, 30, 1};  // the longest pause the keyboard keeps
    const std::optional<MacroRecord> parsed = Parse(FormatMacroText(macro));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Name(), macro.Name()) << "'#' and '=' in a name are kept";
    EXPECT_EQ(parsed->cycleCount, 7);
    ASSERT_EQ(parsed->Actions().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(parsed->actions[i], macro.actions[i]) << i;

    // A recorded pause is written as the keyboard plays it, so the text always reads back.
    macro.actions[1].delay = 137;
    // The sum is 40985 ms, or 4098 whole steps of 10 ms. Twelve bits hold 0 to 4095, so 4098 wraps
    // to 2 and 20 ms remain. The 137 ms above is 13 whole steps, hence 130.
    macro.actions[3].delay = 40960 + 25;  // beyond 12 bits of 10 ms: the keyboard plays 20 ms
    const std::optional<MacroRecord> recorded = Parse(FormatMacroText(macro));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->actions[1].delay, 130u);
    EXPECT_EQ(recorded->actions[3].delay, 20u);
}

TEST(MacroText, BadInputIsAClearErrorAtItsLine) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        std::string reason;  // a part of the reason
    };
    const Case cases[] = {
        {"binary",
         "name = X\n\x7f"
         "ELF\x02\x01\0\0"s,
         0, "NUL"},
        {"above 1 MiB", "name = X\n" + std::string(kMaxMacroTextBytes, '#'), 0, "1 MiB"},
        {"5000 steps", Steps(5000), 4002, "at most 4000 steps"},
        {"no delay", "name = X\npress A\n", 2, "a step is"},
        {"no such step", "name = X\n\nhold A 5\n", 3, "a step is"},
        {"no such key", "name = X\npress NOKEY 5\n", 2, "'NOKEY' is not a key"},
        {"0x80-0xFF are no key codes", "name = X\npress 200 5\n", 2, "not a key"},
        {"nor are 0x180-0x1FF", "name = X\npress 414 5\n", 2, "not a key"},
        {"pause too long", "name = X\npress A 40960\n", 2, "a pause is 0 to 40950 ms"},
        // The keyboard keeps pauses in 10 ms steps: a pause between them is not rounded.
        {"pause below 10 ms", "name = X\npress A 0\nrelease A 7\n", 3,
         "the keyboard keeps pauses in steps of 10 ms: 7 would become 0"},
        {"pause between steps", "name = X\npress A 1234\n", 2,
         "the keyboard keeps pauses in steps of 10 ms: 1234 would become 1230"},
        {"pause above the longest", "name = X\npress A 40951\n", 2, "0 to 40950"},
        {"cycles 0", "cycles = 0\nname = X\n", 1, "1 to 255"},
        {"no name", "press A 50\n", 2, "'name =' line is missing"},
        {"empty name", "name = \x01 \t\n", 1, "name is empty"},
        {"unknown setting", "name = X\ncolour = red\n", 2, "unknown setting 'colour'"},
    };
    for (const Case& c : cases) {
        // A new error object for each case keeps a line or reason left by an earlier case from
        // passing the checks.
        MacroTextError error;
        EXPECT_FALSE(Parse(c.text, &error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.what << ": " << error.reason;
    }
    // Together with the 5000-step case this pins the limit: exactly 4000 steps must still be
    // accepted.
    EXPECT_TRUE(Parse(Steps(4000))) << "4000 steps are a macro";
}

TEST(MacroText, ErrorsNeverRepeatControlCharactersOrLongWords) {
    MacroTextError error;
    // The key word starts with an escape sequence that sets a terminal's title and is ended by
    // \x07, so an error that quoted it raw would act on the terminal showing it.
    EXPECT_FALSE(
        Parse("name = X\npress \x1b]0;pwned\x07" + std::string(500, 'k') + " 5\n", &error));
    EXPECT_EQ(error.reason.find('\x1b'), std::string::npos);
    EXPECT_EQ(error.reason.find('\x07'), std::string::npos);
    // The word has more than 500 characters, so a reason this short can quote only part of it.
    EXPECT_LT(error.reason.size(), 80u);
}

// A name loses control characters and the blanks around it; one longer than the keyboard keeps
// is refused rather than cut.
TEST(MacroText, NamesLoseControlCharactersAndLongOnesAreRefused) {
    struct Case {
        std::string line;
        std::optional<std::u16string> name;  // nothing: refused
    };
    const std::u16string smile = u"\U0001F600";
    // Blanks are trimmed before the length is measured: 249 letters and three blanks fit. The
    // emoji counts as two units, so 247 + 2 = 249 is kept and 248 + 2 = 250 is refused.
    const Case cases[] = {
        {"name = \x01"
         "Bad\tna\x7F"
         "me\r",
         u"Badname"},
        {"name =   spaced out  ", u"spaced out"},
        {"name = " + std::string(249, 'n') + "   ", std::u16string(249, u'n')},
        {"name = " + std::string(250, 'n'), std::nullopt},
        {"name = " + std::string(300, 'n'), std::nullopt},
        // The keyboard keeps UTF-16 units: a character beyond U+FFFF takes two of them.
        {"name = " + std::string(247, 'a') + Utf16ToUtf8(smile), std::u16string(247, u'a') + smile},
        {"name = " + std::string(248, 'a') + Utf16ToUtf8(smile), std::nullopt},
    };
    for (const Case& c : cases) {
        MacroTextError error;
        const std::optional<MacroRecord> macro = Parse(c.line + "\n", &error);
        ASSERT_EQ(macro.has_value(), c.name.has_value()) << c.line.size() << ": " << error.reason;
        if (macro) {
            EXPECT_EQ(macro->Name(), *c.name) << c.line;
        } else {
            EXPECT_EQ(error.line, 1);
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the reason begins with the phrase.
            EXPECT_EQ(error.reason.rfind("the keyboard keeps names of at most 249 characters", 0),
                      0u)
                << error.reason;
        }
    }
}

TEST(MacroText, ReadsByteOrderMarksAndCrLf) {
    const std::string text = "name = Ä\r\ncycles = 3\r\npress A 50\r\n";
    for (TextEncoding encoding :
         {TextEncoding::Utf8, TextEncoding::Utf8WithBom, TextEncoding::Utf16Le}) {
        // Parse receives only the encoded bytes and is not told the encoding, so the parser has to
        // find it out. The carriage returns must not spoil the numbers either: the cycle line
        // still has to give 3.
        const std::optional<MacroRecord> macro = Parse(EncodeText(text, encoding));
        ASSERT_TRUE(macro) << static_cast<int>(encoding);
        EXPECT_EQ(macro->Name(), u"Ä");
        EXPECT_EQ(macro->cycleCount, 3);
        EXPECT_EQ(macro->Actions().size(), 1u);
    }
}

TEST(MacroText, FilesAreBoundedBeforeTheyAreRead) {
    const testing::TempFolder folder;
    MacroTextError error;
    EXPECT_FALSE(ReadMacroTextFile(
        folder.Write("huge.txt", "name = X\n" + std::string(kMaxMacroTextBytes, '\n')), kTexts,
        error));
    EXPECT_EQ(error.reason, "larger than 1 MiB: not a macro text");
    EXPECT_FALSE(ReadMacroTextFile(folder.Folder(), kTexts, error)) << "a folder";
    // /dev/zero reports a size of zero yet never reaches an end, so a check of the reported size
    // alone would not stop the read.
    EXPECT_FALSE(ReadMacroTextFile("/dev/zero", kTexts, error)) << "a device never ends";
    EXPECT_FALSE(ReadMacroTextFile(folder.File("missing.txt"), kTexts, error));
    EXPECT_EQ(error.line, 0);

    MacroRecord macro;
    macro.SetName(u"Saved");
    macro.cycleCount = 1;
    ASSERT_TRUE(WriteMacroTextFile(folder.File("out.txt"), macro));
    const std::optional<MacroRecord> read =
        ReadMacroTextFile(folder.File("out.txt"), kTexts, error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Name(), u"Saved");
}

}  // namespace
}  // namespace tarnix
