/*
 * Checks undo and redo of whole configurations. Record must be called before an edit, since it
 * keeps the state that Undo later puts back; Undo and Redo change the given configuration and
 * return false when there is nothing to go to.
 */
#include "model/config_history.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

MacroRecord Macro(std::uint16_t id) {
    MacroRecord macro;
    macro.id = id;
    return macro;
}

TEST(ConfigHistory, UndoesAndRedoesEditsInOrder) {
    auto config = FreshConfig();
    ConfigHistory history;
    EXPECT_FALSE(history.Undo(*config));

    history.Record(*config);
    config->Table()[30] = {AssignKey, 0, 48, 0, 0};
    // The three changes after this call form one step, so a single Undo takes back the macro, the
    // key and the text together.
    history.Record(*config);
    config->macros.push_back(Macro(1));
    config->Table()[31] = {AssignMacro, 1, 1, 0, 0};
    config->texts[5] = TextSlot{true, u"text"};

    ASSERT_TRUE(history.Undo(*config));
    EXPECT_TRUE(config->macros.empty());
    EXPECT_EQ(config->Table()[31], KeyAssignment{});
    EXPECT_FALSE(config->texts[5].used);
    EXPECT_EQ(config->Table()[30].type, AssignKey);
    ASSERT_TRUE(history.Undo(*config));
    EXPECT_EQ(config->Table()[30], KeyAssignment{});
    EXPECT_FALSE(history.Undo(*config));

    ASSERT_TRUE(history.Redo(*config));
    ASSERT_TRUE(history.Redo(*config));
    EXPECT_EQ(config->macros.size(), 1u);
    EXPECT_EQ(config->Table()[31].type, AssignMacro);
    EXPECT_TRUE(config->texts[5].used);
    EXPECT_FALSE(history.Redo(*config));
}

TEST(ConfigHistory, ANewEditEndsRedoAndClearEndsEverything) {
    auto config = FreshConfig();
    ConfigHistory history;
    history.Record(*config);
    config->Table()[30].type = AssignKey;
    ASSERT_TRUE(history.Undo(*config));
    // Recording after an undo starts a new branch, so the undone edit can no longer be redone.
    history.Record(*config);
    config->Table()[40].type = AssignKey;
    EXPECT_FALSE(history.CanRedo());
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo(*config));
    // Clear drops the history but leaves the current configuration as it is.
    EXPECT_EQ(config->Table()[40].type, AssignKey);
}

TEST(ConfigHistory, KeepsOnlyTheNewestEdits) {
    auto config = FreshConfig();
    // Room for two states. The three calls record the default, value 1 and value 2; the default is
    // dropped, so two undos lead from 3 through 2 to 1.
    ConfigHistory history(2);
    for (std::uint16_t value = 1; value <= 3; ++value) {
        history.Record(*config);
        config->Table()[30] = {AssignKey, 0, value, 0, 0};
    }
    ASSERT_TRUE(history.Undo(*config));
    ASSERT_TRUE(history.Undo(*config));
    EXPECT_EQ(config->Table()[30].value, 1u) << "the first edit fell out";
    EXPECT_FALSE(history.Undo(*config));
}

}  // namespace
}  // namespace tarnix
