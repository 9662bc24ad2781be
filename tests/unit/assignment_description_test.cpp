/*
 * Checks how assignment records become button texts, and how operations on the stored
 * configuration keep table, texts, macros and buttons in step. Most tests fill a ConfigStore, call
 * one operation and then look at the table and at what a recording view or prompt received. The
 * table has 512 records per layer, so index 512 + 30 is key 30 of profile 1, counted from 0.
 * Layers 0 to 2 belong to profiles, and layer 3 is a spare one that the macro operations must
 * search too.
 */
#include "model/assignment_description.h"

#include <gtest/gtest.h>

#include <map>

#include "fake_texts.h"
#include "model/macro_store.h"
#include "recording_prompt.h"

namespace tarnix {
namespace {

// Media and function names are numbered from 1 but their values from 0: value 6 finds
// MEDIA_V_ADD_7 and value 10 finds FUNC_KEY_DESC11.
const testing::FakeTexts kTexts(testing::FakeTexts::Table{
    {"KEY_PROMPT_SET", " set "},
    {"KEY_PROMPT_SINGLE", "(key "},
    {"KEY_PROMPT_MACRO", "(macro "},
    {"KEY_PROMPT_MEDIA", "(media "},
    {"KEY_PROMPT_FUNCTION", "(function "},
    {"IDS_KEYBOARD_B", "B"},
    {"MEDIA_V_ADD_7", "Volume up"},
    {"FUNC_KEY_DESC11", "Game mode"},
    {"IDS_KEYBOARD_A", "A"},
    {"MACRO_DELETE_CONFIRM_OF_KEYS", "Delete?"}});

// Keeps the latest description per control, so the size of `shown` is the number of different
// buttons updated, not the number of calls.
class RecordingView final : public KeyButtonView {
  public:
    void ShowAssignment(int controlId, const ButtonDescription& description) override {
        shown[controlId] = description;
    }
    void SetPendingChanges(bool value) override { pending = value; }
    std::map<int, ButtonDescription> shown;
    bool pending = false;
};

MacroRecord StoredMacro(std::uint16_t id, std::u16string_view name) {
    MacroRecord macro;
    macro.id = id;
    macro.SetName(name);
    return macro;
}

TEST(DescribeAssignment, TextAndMarkByType) {
    const std::vector<MacroRecord> macros = {StoredMacro(7, u"Combo")};
    struct Case {
        KeyAssignment record;
        ButtonDescription expected;
    };
    // A marked text is the key name, " set " and the detail in brackets: "A", " set ", "(key " and
    // "B" give "A set (key B)". Launch and disabled keys have no detail, so their text ends after
    // " set ".
    const Case cases[] = {
        {{AssignDefault, 0, 0, 0, 0}, {"A", false}},
        {{AssignKey, 0, 48, 0, 0}, {"A set (key B)", true}},
        {{AssignMacro, 0, 7, 0, 0}, {"A set (macro Combo)", true}},
        {{AssignMacro, 0, 8, 0, 0}, {"A", false}},  // no such macro: written as the default
        {{AssignMedia, 0, 6, 0, 0}, {"A set (media Volume up)", true}},
        {{AssignFunction, 0, 10, 0, 0}, {"A set (function Game mode)", true}},
        {{AssignLaunch, 0, 0, 0, 0}, {"A set ", true}},
        {{AssignDisabled, 0, 0, 0, 0}, {"A set ", true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeAssignment(kTexts, "A", c.record, macros), c.expected) << c.record.type;
}

TEST(ResetProfileKeys, ClearsTheShownButtonsOfOneProfile) {
    ConfigStore store;
    RecordingView view;
    store.Config().Table()[512 + 30] = {AssignKey, 0, 48, 0, 0};
    store.Config().Table()[512 + 256] = {AssignFunction, 0x0301, 1, 1, 0};
    store.Config().Table()[512 + 300] = {AssignKey, 0, 48, 0, 0};  // no button: kept
    store.Config().Table()[30] = {AssignKey, 0, 48, 0, 0};         // another profile: kept
    ResetProfileKeys(store, kTexts, view, 1);
    EXPECT_EQ(store.Config().Table()[512 + 30], KeyAssignment{});
    EXPECT_EQ(store.Config().Table()[512 + 256], KeyAssignment{}) << "G-key code and mark too";
    EXPECT_EQ(store.Config().Table()[512 + 300].type, AssignKey);
    EXPECT_EQ(store.Config().Table()[30].type, AssignKey);
    EXPECT_EQ(view.shown.size(), 115u) << "106 keys and 9 G-keys";
    EXPECT_EQ(view.shown[1000], (ButtonDescription{"G1", false}));
    EXPECT_TRUE(view.pending);
}

TEST(StoreKeyAssignment, ReplacesTheRecordAndItsTextInTheProfileOnly) {
    ConfigStore store;
    RecordingView view;
    // This reference is read again after the call, so the test relies on the store being edited in
    // place.
    KeyboardConfig& config = store.Config();
    config.Table()[512 + 30] = {AssignLaunch, 0, 7, 0, 0};
    config.texts[512 + 30] = TextSlot{true, u"/usr/bin/program"};
    config.texts[30] = TextSlot{true, u"kept"};
    StoreKeyAssignment(store, kTexts, view, 1, 30, {AssignKey, 0, 48, 0, 0});
    EXPECT_EQ(config.Table()[512 + 30], (KeyAssignment{AssignKey, 0, 48, 0, 0}));
    EXPECT_FALSE(config.texts[512 + 30].used) << "the launch path is released";
    // With the launch path gone, the total counts just the text of key 30 in layer 0.
    EXPECT_EQ(config.TextBytes(), config.texts[30].SizeBytes());
    // 1058 is the control of key 30; the same button serves whichever profile is shown.
    EXPECT_EQ(view.shown[1058].text, "A set (key B)");
    EXPECT_TRUE(view.shown[1058].marked);
    EXPECT_TRUE(view.pending);
}

TEST(MacroInUseCheck, FindsPlayingKeysInEveryLayer) {
    ConfigStore store;
    // Index 3 * 512 + 40 lies outside the three profiles, so a search limited to them would miss
    // this key.
    store.Config().Table()[3 * 512 + 40] = {AssignMacro, 1, 5, 0, 0};  // the spare layer
    testing::RecordingPrompt no(PromptAnswer::No);
    EXPECT_FALSE(MacroInUseCheck(store, no, kTexts, StoredMacro(5, u"m")));
    EXPECT_EQ(no.Shown().size(), 1u);
    EXPECT_TRUE(store.fullWriteRequest) << "set whatever the answer";

    // Cleared so that the last check can show that a macro needing no question requests no full
    // write.
    store.fullWriteRequest = false;
    testing::RecordingPrompt yes(PromptAnswer::Yes);
    EXPECT_TRUE(MacroInUseCheck(store, yes, kTexts, StoredMacro(6, u"unused")));
    MacroRecord fresh = StoredMacro(5, u"new");
    // A macro flagged new passes without a question even though a key still holds its id 5: that
    // key refers to an earlier macro.
    fresh.newFlag = 1;
    EXPECT_TRUE(MacroInUseCheck(store, yes, kTexts, fresh));
    EXPECT_EQ(yes.Shown().size(), 0u);
    EXPECT_FALSE(store.fullWriteRequest);
}

TEST(ReplaceMacroList, RepairsKeysOfEveryLayer) {
    ConfigStore store;
    RecordingView view;
    AssignmentTable& table = store.Config().Table();
    table[30] = {AssignMacro, 1, 3, 0, 0};            // active profile, macro 3 deleted
    table[2 * 512 + 48] = {AssignMacro, 1, 3, 0, 0};  // profile 3, same macro
    table[512 + 46] = {AssignMacro, 1, 4, 0, 0};      // macro 4 stays
    table[3 * 512 + 50] = {AssignMacro, 1, 0, 0, 0};  // no macro yet: takes the first
    MacroRecord reused = StoredMacro(3, u"new three");
    // Id 3 is in the list again, so matching by id alone would keep the old keys and make them
    // play a different macro. The flag is what turns them back to the default.
    reused.newFlag = 1;  // an id taken again since the last apply
    const std::vector<MacroRecord> list = {StoredMacro(4, u"four"), reused};
    ReplaceMacroList(store, view, kTexts, 0, list);
    EXPECT_EQ(table[30], (KeyAssignment{AssignDefault, 1, 3, 0, 0})) << "the value stays";
    EXPECT_EQ(table[2 * 512 + 48].type, AssignDefault);
    EXPECT_EQ(table[512 + 46].type, AssignMacro);
    // Value 0 stands for no choice yet, so the key gets the id of the first macro in the list, 4.
    EXPECT_EQ(table[3 * 512 + 50].value, 4u);
    EXPECT_TRUE(view.pending);
    EXPECT_EQ(view.shown.size(), 1u) << "only the active profile's button";
    EXPECT_EQ(view.shown[1058], (ButtonDescription{"A", false}));
    ASSERT_EQ(store.Config().macros.size(), 2u);
    // The flag is cleared in the stored copy.
    EXPECT_EQ(store.Config().macros[1].newFlag, 0);
}

}  // namespace
}  // namespace tarnix
