/*
 * Exercises the table of key colours for each profile together with the settings files behind it.
 * Painting a key, changing the base colour or painting over the keyboard's colours updates the
 * table and the files and returns a batch of writes for the keyboard. Keys marked as following
 * take on a new base colour; the others keep their own. Tests therefore prepare the files first,
 * call Load, and then compare the returned looks and writes with what was stored.
 */
#include "lighting/key_colour_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/key_button_table.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::TempFolder;

constexpr ColourRef kBlue = MakeColour(0, 0, 255);
constexpr ColourRef kGreen = MakeColour(0, 255, 0);

class KeyColourTableTest : public ::testing::Test {
  protected:
    // The settings files get two places, a data folder and a path prefix for skins; only the data
    // folder is created here.
    KeyColourTableTest() : files_(folder_.File("data"), folder_.File("Skins/UserDengColor_")) {
        std::filesystem::create_directories(folder_.File("data"));
    }
    std::string SettingsFile(int profile) const {
        return TempFolder::Read(files_.ProfileSettingsPath(profile));
    }
    // The order matters: files_ is built from paths in folder_ and table_ from files_, and members
    // are built in the order they are declared.
    TempFolder folder_;
    ProfileSettingsFiles files_;
    KeyColourTable table_{files_};
};

TEST_F(KeyColourTableTest, PaintingWritesOneKeyAndItsSettingsLine) {
    files_.WritePresentMode(1, 2);
    // The three values are the tool, the base colour and the painting colour: tool 0 paints blue,
    // tool 1 paints the green base.
    files_.WriteLayoutTools(1, 2, {0, kGreen, kBlue});
    table_.Load(1, true);
    ASSERT_EQ(table_.Layout(), 2);

    const auto painted = table_.Paint(1, kFnControlId);
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->look, (KeyLook{kFnControlId, {0, 0, 255}}));
    EXPECT_EQ(painted->batch.profile, 1);
    EXPECT_EQ(painted->batch.writes, (std::vector<KeyColourWrite>{{kFnKeyPosition, {0, 0, 255}}}));
    const std::string file = SettingsFile(1);
    // The line holds the position, then red, green, blue and the following flag, here 0. The
    // newlines around it make sure a whole line matches and not the tail of a longer one.
    const std::size_t line = file.find("\n110=0,0,255,0\n");
    ASSERT_NE(line, std::string::npos) << file;
    // A missing header fails as well, since npos is larger than any position.
    EXPECT_LT(file.find("[Mode2]"), line) << file;
    EXPECT_FALSE(table_.Follows(1, kFnControlId));

    // The base colour tool paints the base colour and makes the key follow it.
    table_.SetTool(1, 1);
    const KeyButton& key = KeyButtonTable()[0];
    ASSERT_TRUE(table_.Paint(1, key.controlId));
    EXPECT_EQ(table_.At(1, key.keyPosition), (Rgb{0, 255, 0}));
    EXPECT_TRUE(table_.Follows(1, key.controlId));

    // G-keys are coloured only through the base colour; an unknown tool paints nothing.
    EXPECT_FALSE(table_.Paint(1, GKeyControlId(1)));
    table_.SetTool(1, 7);
    EXPECT_FALSE(table_.Paint(1, key.controlId));
}

TEST_F(KeyColourTableTest, BaseColourRecoloursTheFollowersOnceAndOnlyWhenItChanges) {
    files_.WriteLayoutTools(0, 0, {0, kGreen, kBlue});
    table_.Load(0, true);  // no colour lines: every key red and following
    EXPECT_FALSE(table_.SetBaseColour(0, 128, kGreen)) << "the same colour changes nothing";

    ASSERT_TRUE(table_.Paint(0, kFnControlId));  // Fn now has a colour of its own
    // Fn was painted and no longer follows, so it is left out of the recoloured looks.
    const auto recoloured = table_.SetBaseColour(0, 128, kBlue);
    ASSERT_TRUE(recoloured);
    EXPECT_EQ(recoloured->looks.size(), 106u + 9u) << "every key and G-key but Fn";
    // The G-keys share this one position, so a single colour in the table serves all nine.
    EXPECT_EQ(table_.At(0, kGKeyKeyPosition), (Rgb{0, 0, 255}));
    EXPECT_EQ(table_.At(0, kFnKeyPosition), (Rgb{0, 0, 255})) << "painted blue before";
    // 128 keys in runs of 18 need eight writes, as seven reach only 126.
    EXPECT_EQ(recoloured->batch.writes.size(), 8u);
    EXPECT_EQ(files_.ReadLayoutTools(0, 0).base, kBlue);

    // With no key following, only the tools and one full send.
    KeyColourTable none(files_);
    none.Load(2, true);
    none.SetTool(2, 0);
    // Paints every button its own colour so that none follows any more. Paint returns nothing for
    // G-keys, which is expected, so the result is dropped.
    for (const KeyLook& look : none.Looks(2))
        static_cast<void>(none.Paint(2, look.controlId));
    const auto alone = none.SetBaseColour(2, 128, kGreen);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->looks.size(), 9u) << "only the G-keys, which painting cannot reach";
}

TEST_F(KeyColourTableTest, SendCoversTheKeyCountIn18KeyWrites) {
    table_.Load(0, true);
    const KeyColourBatch batch = table_.Send(0, 128);
    ASSERT_EQ(batch.writes.size(), 8u);
    for (std::size_t c = 0; c < batch.writes.size(); ++c) {
        EXPECT_EQ(batch.writes[c].firstKey, 18 * c);
        // Each run is 18 keys of three bytes. The last starts at key 126 and is sent whole, past
        // the 128 keys asked for.
        EXPECT_EQ(batch.writes[c].bytes.size(), 54u);
    }
    const KeyColourBatch wide = table_.Send(0, 170);
    EXPECT_EQ(wide.writes.back().firstKey, 162u);
    // 170 keys take ten writes. The last starts at key 162, byte 486, and the table's 512 bytes
    // leave just 26 for it.
    EXPECT_EQ(wide.writes.back().bytes.size(), 512u - 486u) << "never past the table";
}

TEST_F(KeyColourTableTest, BrokenSettingsFilesLoadWhatTheyCan) {
    const KeyButton& key = KeyButtonTable()[1];
    // The oversized mode number ends up as layout 9, so the colour lines go under [Mode9] to be
    // read. The unreadable value for position 110 gives black, while a key without a line gets the
    // default red.
    std::string text = "[PRESENTMODE]\r\nmode=99999999999999\r\n[Mode9]\r\n110=banana\r\n";
    text += std::to_string(key.keyPosition) + "=1,2,3,0\r\n";
    for (int i = 0; i < 10000; ++i)
        text += "x" + std::to_string(i) + "=\x01\xff\x80,,\r\n";
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    text += std::string("\0\xfe\xff garbage", 11);
    files_.EnsureDataFolder();
    folder_.Write("data/UserDengColor_0.userd", text);
    table_.Load(0, true);
    EXPECT_EQ(table_.Layout(), 9) << "a layout number out of range is the last layout";
    EXPECT_EQ(table_.At(0, key.keyPosition), (Rgb{1, 2, 3}));
    EXPECT_EQ(table_.At(0, kFnKeyPosition), (Rgb{0, 0, 0}));
    EXPECT_EQ(table_.At(0, KeyButtonTable()[2].keyPosition), (Rgb{255, 0, 0}));
}

// Painting keys over what the keyboard holds: every key not named keeps the keyboard's colour,
// though the layout file said otherwise, and the layout in use takes the result.
TEST_F(KeyColourTableTest, PaintOverKeyboardKeepsTheKeyboardsColoursOfKeysNotNamed) {
    files_.WritePresentMode(1, 2);
    files_.WriteLayoutTools(1, 2, {0, kGreen, kBlue});
    files_.WriteKeyColor(1, 2, kFnKeyPosition, {kBlue, false});  // not what the keyboard shows
    KeyColourBytes held{};
    // Neighbouring bytes differ in this pattern, so a colour that is shifted, swapped or lost
    // shows up in the comparison.
    for (std::size_t at = 0; at < held.size(); ++at)
        held[at] = static_cast<std::uint8_t>(at * 7 + 1);
    const KeyButton& painted = KeyButtonTable()[5];
    const NamedColour named[] = {
        {painted.keyPosition, {255, 0, 0}},
        {kGKeyKeyPosition, {0, 255, 0}},   // the base colour: the G-keys follow it
        {kKeyColourPositions, {9, 9, 9}},  // outside the table
        {-1, {9, 9, 9}},
    };
    KeyColourBytes expected = held;
    // Only the first two named colours are expected to land; the positions kKeyColourPositions and
    // -1 must be skipped without touching other bytes.
    for (const auto& [position, colour] : {named[0], named[1]}) {
        const auto at = static_cast<std::size_t>(position) * 3;
        expected[at] = colour.red;
        expected[at + 1] = colour.green;
        expected[at + 2] = colour.blue;
    }

    // With 170 keys the writes reach the table's end, so what is sent can be compared with the
    // whole array.
    const KeyColourBatch batch = table_.PaintOverKeyboard(1, held, named, 170);
    EXPECT_EQ(batch.profile, 1);
    std::vector<std::uint8_t> sent;
    for (const KeyColourWrite& write : batch.writes) {
        EXPECT_EQ(write.firstKey * 3, sent.size()) << "one run of writes from the first key";
        sent.insert(sent.end(), write.bytes.begin(), write.bytes.end());
    }
    EXPECT_EQ(sent, std::vector<std::uint8_t>(expected.begin(), expected.end()));

    // The layout in use now holds what was sent, for every button.
    KeyColourTable again(files_);
    // A second table knows only what is in the files, so this shows that the result was saved and
    // not just held in memory.
    again.Load(1, true);
    EXPECT_EQ(again.Layout(), 2);
    for (const KeyLook& look : again.Looks(1)) {
        const auto at = static_cast<std::size_t>(*KeyPositionOf(look.controlId)) * 3;
        EXPECT_EQ(look.colour, (Rgb{expected[at], expected[at + 1], expected[at + 2]}))
            << look.controlId;
    }
    // The red key differs from the new green base and stops following, the G-keys were given the
    // base itself, and Fn keeps the keyboard's colour as its own.
    EXPECT_FALSE(again.Follows(1, painted.controlId));
    EXPECT_TRUE(again.Follows(1, GKeyControlId(1)));
    EXPECT_FALSE(again.Follows(1, kFnControlId));
}

TEST_F(KeyColourTableTest, MarkFollowingKeysComparesWithTheBaseColour) {
    files_.WriteLayoutTools(0, 0, {0, MakeColour(255, 0, 0), kBlue});
    const KeyButton& key = KeyButtonTable()[3];
    // The stored flag says the key follows although its blue is not the red base; Load takes the
    // flag as it stands.
    files_.WriteKeyColor(0, 0, key.keyPosition, {kBlue, true});
    table_.Load(0, true);
    EXPECT_TRUE(table_.Follows(0, key.controlId));
    // Following is now decided by colour: the blue key loses its flag, while the next button, red
    // by default like the base, keeps following.
    table_.MarkFollowingKeys();
    EXPECT_FALSE(table_.Follows(0, key.controlId));
    EXPECT_TRUE(table_.Follows(0, KeyButtonTable()[4].controlId));
}

}  // namespace
}  // namespace tarnix
