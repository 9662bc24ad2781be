// Keeping both: the user's edits replayed onto what another program wrote meanwhile.
#include "model/edit_merge.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

constexpr int kA = 30;  // key indexes of A, S and D
constexpr int kS = 31;
constexpr int kD = 32;

MacroRecord Macro(std::u16string name, std::uint16_t id) {
    MacroRecord macro;
    macro.SetName(name);
    macro.cycleCount = 1;
    macro.id = id;
    macro.actionCount = 1;
    macro.actions[0] = {10, 30, 0};
    return macro;
}

KeyAssignment Key(std::uint32_t code) {
    return {AssignKey, 0, code, 0, 0};
}
KeyAssignment Plays(std::uint32_t id) {
    return {AssignMacro, 1, id, 0, 0};
}

std::vector<std::u16string> Names(const MacroList& macros) {
    std::vector<std::u16string> names;
    for (const MacroRecord& macro : macros)
        names.emplace_back(macro.Name());
    return names;
}

const MacroRecord* Named(const KeyboardConfig& config, std::u16string_view name) {
    for (const MacroRecord& macro : config.macros) {
        if (macro.Name() == name) return &macro;
    }
    return nullptr;
}

TEST(KeepBoth, EditsOfDifferentKeysAreBothKeptAndTheUsersWinOnTheSameKey) {
    auto baseline = FreshConfig();
    auto working = FreshConfig();
    working->Table()[kA] = Key(44);                      // the user: A -> Z in profile 1
    working->Table()[kLayerRecordCount + kS] = Key(17);  // and S -> W in profile 2
    auto current = FreshConfig();
    current->Table()[kD] = Key(18);                      // the other program: D -> E
    current->Table()[kLayerRecordCount + kS] = Key(45);  // and S -> X in profile 2
    const auto merged = KeepBoth(*baseline, *working, *current);
    EXPECT_EQ(merged->Table()[kA].value, 44u);
    EXPECT_EQ(merged->Table()[kD].value, 18u);
    EXPECT_EQ(merged->Table()[kLayerRecordCount + kS].value, 17u);
}

TEST(KeepBoth, MacrosAddedDeletedAndEditedOnBothSidesFollowTheirKeys) {
    // Both started from Alpha (1) and Bravo (2), played by A and S.
    auto baseline = FreshConfig();
    baseline->macros = {Macro(u"Alpha", 1), Macro(u"Bravo", 2)};
    baseline->Table()[kA] = Plays(1);
    baseline->Table()[kS] = Plays(2);
    // The user deleted Alpha (A returned to its default), added Delta on D (taking Alpha's free
    // id), and renamed Bravo.
    auto working = std::make_unique<KeyboardConfig>(*baseline);
    working->macros = {Macro(u"Bravo2", 2), Macro(u"Delta", 1)};
    working->Table()[kA] = {};
    working->Table()[kD] = Plays(1);
    // The other program added Charlie in front (every id moved by one) and played it on G1.
    auto current = FreshConfig();
    current->macros = {Macro(u"Charlie", 1), Macro(u"Alpha", 2), Macro(u"Bravo", 3)};
    current->Table()[kA] = Plays(2);
    current->Table()[kS] = Plays(3);
    current->Table()[256] = Plays(1);
    current->Table()[257] = Plays(2);  // and Alpha on G2, which the user deleted

    const auto merged = KeepBoth(*baseline, *working, *current);
    EXPECT_EQ(Names(merged->macros),
              (std::vector<std::u16string>{u"Charlie", u"Delta", u"Bravo2"}));
    const auto idOf = [&](std::u16string_view name) { return Named(*merged, name)->id; };
    EXPECT_EQ(merged->Table()[kA].type, AssignDefault);          // the user's deletion
    EXPECT_EQ(merged->Table()[kS].value, idOf(u"Bravo2"));       // still on the renamed Bravo
    EXPECT_EQ(merged->Table()[kD].value, idOf(u"Delta"));        // the user's new macro
    EXPECT_EQ(merged->Table()[256].value, idOf(u"Charlie"));     // the other program's
    EXPECT_EQ(merged->Table()[257].type, AssignDefault);         // not Delta: nobody chose it
    for (const MacroRecord& macro : merged->macros) EXPECT_EQ(macro.newFlag, 0);
}

TEST(KeepBoth, AKeyOnAMacroTheOtherProgramDeletedPlaysNothingNobodyChose) {
    auto baseline = FreshConfig();
    baseline->macros = {Macro(u"Alpha", 1)};
    auto working = std::make_unique<KeyboardConfig>(*baseline);
    working->Table()[kA] = Plays(1);  // the user put Alpha on A
    auto current = FreshConfig();     // the other program deleted Alpha
    const auto merged = KeepBoth(*baseline, *working, *current);
    EXPECT_TRUE(merged->macros.empty());
    EXPECT_EQ(merged->Table()[kA].type, AssignDefault);
}

}  // namespace
}  // namespace tarnix
