/*
 * Exercises the editable copy of the macro list: loading, adding, selecting, renaming and
 * deleting, and the name counter that is committed or restored at the end. Each fixture test
 * starts with Load, which leaves nothing current; Add, Select or Rename then makes a macro
 * current, and later calls act on it. The list works on the fixture's own counters, so a test can
 * set them beforehand and read them afterwards.
 */
#include "model/macro_working_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_texts.h"

namespace tarnix {
namespace {

MacroRecord Stored(std::u16string_view name, std::uint16_t id) {
    MacroRecord macro;
    macro.SetName(name);
    macro.id = id;
    macro.cycleCount = 1;
    macro.newFlag = 1;  // the working list clears it
    return macro;
}

class MacroWorkingListTest : public ::testing::Test {
  protected:
    void Load(const std::vector<std::pair<std::u16string, std::uint16_t>>& macros) {
        MacroList stored;
        for (const auto& [name, id] : macros)
            stored.push_back(Stored(name, id));
        list_.Load(stored);
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (const MacroRecord& macro : list_.Macros())
            names.emplace_back(macro.Name());
        return names;
    }
    // value() throws when nothing is current, so a test fails there instead of reading a wrong
    // element.
    const MacroRecord& CurrentMacro() const {
        return list_.Macros()[static_cast<std::size_t>(list_.Current().value())];
    }

    // The texts and counters must stay declared before the list: members are built in declaration
    // order, and the list's constructor takes both. The prefix makes generated names P1, P2 and so
    // on.
    testing::FakeTexts texts_{testing::FakeTexts::Table{{"MACRO_NEW_PREFIX", "P"}}};
    MacroNameCounters counters_;
    MacroWorkingList list_{texts_, counters_};
};

TEST_F(MacroWorkingListTest, AddSkipsNamesThatBeginAnotherName) {
    // With the counters at 2 the first name tried is P3. It is skipped and P4 is taken, which
    // leaves the working counter at 4.
    counters_ = {2, 2};
    Load({{u"p30", 1}, {u"Other", 2}});
    EXPECT_EQ(list_.Current(), std::nullopt) << "nothing current after loading";
    ASSERT_EQ(list_.Add(), MacroWorkingList::AddResult::Added);
    EXPECT_EQ(CurrentMacro().Name(), u"P4") << "P3 begins p30 (case does not matter)";
    EXPECT_EQ(counters_.working, 4);
    EXPECT_EQ(counters_.committed, 2) << "only OK commits";
    EXPECT_EQ(list_.Macros()[0].newFlag, 0);
}

TEST_F(MacroWorkingListTest, NewMacrosTakeTheSmallestFreeId) {
    Load({{u"a", 1}, {u"b", 3}});
    ASSERT_EQ(list_.Add(), MacroWorkingList::AddResult::Added);
    const MacroRecord& added = CurrentMacro();
    // This is a position, not an id: two macros stand before the new one. Its id is also 2, but
    // because 2 is the gap between 1 and 3.
    EXPECT_EQ(list_.Current(), 2) << "appended at the end";
    EXPECT_EQ(added.id, 2);
    EXPECT_EQ(added.cycleCount, 1);
    EXPECT_EQ(added.newFlag, 1);
    EXPECT_EQ(added.Actions().size(), 0u);
}

TEST_F(MacroWorkingListTest, AddToAnEmptyListStartsTheNamesAgain) {
    counters_ = {7, 7};
    Load({});
    ASSERT_EQ(list_.Add(), MacroWorkingList::AddResult::Added);
    EXPECT_EQ(CurrentMacro().Name(), u"P1");
    EXPECT_EQ(counters_.committed, 0);
    list_.RestoreNameCounter();
    EXPECT_EQ(counters_.working, 0) << "Cancel goes back to the committed counter";
    // The counter is back at 0 while P1 is still in the list, so this call passes over P1 and
    // takes P2.
    list_.Add();
    list_.CommitNameCounter();
    EXPECT_EQ(counters_.committed, 2) << "P1 is taken now";
}

TEST_F(MacroWorkingListTest, TheHundredFirstMacroIsRefused) {
    Load({});
    for (int i = 0; i < kMaxMacros; ++i)
        ASSERT_EQ(list_.Add(), MacroWorkingList::AddResult::Added);
    EXPECT_EQ(list_.Add(), MacroWorkingList::AddResult::ListFull);
    EXPECT_EQ(list_.Count(), kMaxMacros);
    // Nothing was deleted, so the ids run from 1 without a gap, and the refused call added nothing
    // after the last one.
    EXPECT_EQ(list_.Macros().back().id, kMaxMacros);
}

TEST_F(MacroWorkingListTest, DeletingMakesThePreviousMacroCurrent) {
    Load({{u"m1", 1}, {u"m2", 2}, {u"m3", 3}, {u"m4", 4}, {u"m5", 5}});
    std::vector<std::uint16_t> asked;
    const auto allow = [&](const MacroRecord& macro) {
        asked.push_back(macro.id);
        return true;
    };
    // Positions count from 0, so this selects m3, whose id is 3.
    list_.Select(2);
    EXPECT_FALSE(list_.RemoveCurrent([](const MacroRecord&) { return false; }));
    EXPECT_EQ(list_.Count(), 5) << "kept when it may not go";
    ASSERT_TRUE(list_.RemoveCurrent(allow));
    EXPECT_EQ(asked, std::vector<std::uint16_t>{3});
    EXPECT_EQ(CurrentMacro().Name(), u"m2");
    list_.Select(0);
    ASSERT_TRUE(list_.RemoveCurrent(allow));
    EXPECT_EQ(CurrentMacro().Name(), u"m2") << "after the first, the new first";
    // The loop needs a current macro after every removal. The assertion leaves the test if one is
    // missing, where a plain call could loop forever.
    while (list_.Count() > 0)
        ASSERT_TRUE(list_.RemoveCurrent(allow));
    EXPECT_EQ(list_.Current(), std::nullopt);
    EXPECT_FALSE(list_.RemoveCurrent(allow));
}

TEST_F(MacroWorkingListTest, RenameReplacesUnusableNames) {
    Load({{u"Alpha", 1}, {u"Beta", 2}});
    list_.Select(1);
    struct Case {
        std::u16string typed;
        std::u16string name;
    };
    // The cases run in order on the same macro, and each generated name moves the counter on, so
    // reordering them changes the expected P numbers. A name that is too long is cut to 249
    // characters here, while the text parser refuses it.
    const Case cases[] = {
        {u"Gamma", u"Gamma"},
        {u"al", u"P1"},  // begins "Alpha": replaced at once
        {u"", u"P2"},
        {u" x", u"P3"},
        {u"Bet", u"Bet"},  // the macro's own old name does not count
        {std::u16string(300, u'z'), std::u16string(249, u'z')},
        {u"Line\none\ttwo\x7F", u"Lineonetwo"},  // control characters dropped
        {u"\n\t", u"P4"},                        // nothing left: a generated name
    };
    for (const Case& c : cases) {
        // The returned name is the one actually stored, which may differ from what was typed.
        EXPECT_EQ(list_.Rename(c.typed), c.name);
        EXPECT_EQ(CurrentMacro().Name(), c.name);
    }
    EXPECT_EQ(list_.Macros()[0].Name(), u"Alpha");
}

TEST_F(MacroWorkingListTest, TypingIntoAnEmptyListCreatesAMacro) {
    Load({});
    EXPECT_EQ(list_.Rename(u"Mine"), u"Mine");
    ASSERT_EQ(list_.Current(), 0);
    EXPECT_EQ(CurrentMacro().id, 1);
    EXPECT_EQ(CurrentMacro().newFlag, 1);
    EXPECT_EQ(CurrentMacro().cycleCount, 1);

    Load({});
    EXPECT_EQ(list_.Rename(u""), u"P1");
}

TEST_F(MacroWorkingListTest, SelectingSavesTheStepsAndCycles) {
    Load({{u"a", 1}, {u"b", 2}});
    list_.Select(0);
    list_.Steps().Insert({10, 30, 0}, true, true);
    list_.SetCycleCount(CycleCountFromText("300"));
    // Selecting another macro writes the edited steps and cycles back to a before it loads b. The
    // cycle text 300 has already been clamped to 255.
    list_.Select(1);
    EXPECT_EQ(list_.Steps().Count(), 0) << "b's steps are loaded";
    EXPECT_EQ(list_.Macros()[0].Actions().size(), 1u);
    EXPECT_EQ(list_.Macros()[0].cycleCount, 255);
    list_.Add();
    EXPECT_EQ(list_.Steps().Count(), 0);
    list_.Select(0);
    EXPECT_EQ(list_.Steps().Count(), 1);
}

TEST(CycleCountFromText, ClampsToOneTo255) {
    // Text without a number counts as 1. The 300 nines overflow every integer type and must still
    // end at 255, not wrap or fall back to 1.
    const std::pair<std::string, int> cases[] = {
        {"1", 1},     {"7", 7},     {"255", 255}, {"0", 1},   {"-5", 1},
        {"256", 255}, {"300", 255}, {"", 1},      {"abc", 1}, {std::string(300, '9'), 255},
    };
    for (const auto& [text, cycles] : cases)
        EXPECT_EQ(CycleCountFromText(text), cycles) << text;
}

}  // namespace
}  // namespace tarnix
