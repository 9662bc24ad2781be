/*
 * Checks how SettingsStore keeps typed values in a text file, each found by a section and a name.
 * Several tests write through one store object and read through another on the same path, so the
 * file has to carry the value and not the object's memory. The others cover a file that cannot be
 * written, stored text of an unknown form, and how the default path follows the environment.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include "platform/set_aside.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::TempFolder;

constexpr std::string_view kKey = kAppSettingsKey;

class SettingsStoreTest : public ::testing::Test {
  protected:
    std::string StorePath() const { return folder_.File("config/Orvane/settings.ini"); }
    TempFolder folder_;
};

TEST_F(SettingsStoreTest, ValuesAreTypedAndSurviveARestart) {
    {
        // The inner scope destroys this store before the next one opens, so the later reads can
        // succeed only from the file.
        SettingsStore store(StorePath());
        EXPECT_EQ(store.ReadDword(kKey, "dwLanguageId"), std::nullopt);
        EXPECT_TRUE(store.WriteDword(kKey, "dwLanguageId", 1031));
        EXPECT_TRUE(store.WriteString(kProfileStoreKey, "Flip", "1"));
    }
    const SettingsStore store(StorePath());
    // Names match without regard to ASCII case: the value was written as dwLanguageId.
    EXPECT_EQ(store.ReadDword(kKey, "DWLANGUAGEID"), 1031u);
    EXPECT_EQ(store.ReadString(kKey, "dwLanguageId"), std::nullopt) << "a DWORD is not a string";
    EXPECT_EQ(store.ReadString(kProfileStoreKey, "Flip"), "1");
    EXPECT_EQ(store.ReadDword(kProfileStoreKey, "Flip"), std::nullopt) << "a string is not a DWORD";
}

TEST_F(SettingsStoreTest, AnyNameAndTextRoundTrips) {
    // These names hold characters with a meaning in an INI line: '=', brackets, ';' and outer
    // blanks. Unescaped, "a=b" would be split at its first '='.
    const std::string names[] = {
        "a=b", " lead", "trail ", "[x]", "; c", "100%", "Verz\xC3\xB6gerung"};
    const std::string texts[] = {"",         "line\nbreak\r", "back\\slash",           "trailing  ",
                                 "\x01\x7F", "dword:5",       "/home/u/My Profile.fwc"};
    SettingsStore store(StorePath());
    for (std::size_t i = 0; i < std::size(names); ++i)
        ASSERT_TRUE(store.WriteString(kKey, names[i], texts[i]));
    const SettingsStore reopened(StorePath());
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(reopened.ReadString(kKey, names[i]), texts[i]) << names[i];
    }
}

TEST_F(SettingsStoreTest, UnknownStoredFormsReadAsAbsentAndAreKept) {
    const std::string original =
        "# written by hand\n[Software\\Orvane]\ndwLanguageId=dword:x\nOther=junk\n";
    folder_.Write("settings.ini", original);
    SettingsStore store(folder_.File("settings.ini"));
    EXPECT_EQ(store.Read(kKey, "dwLanguageId"), std::nullopt);
    EXPECT_EQ(store.Read(kKey, "Other"), std::nullopt);
    // The write replaces the value in its own line. The comment, the unreadable neighbour and the
    // order of lines must come through byte for byte.
    ASSERT_TRUE(store.WriteDword(kKey, "dwLanguageId", 0));
    EXPECT_EQ(TempFolder::Read(folder_.File("settings.ini")),
              "# written by hand\n[Software\\Orvane]\ndwLanguageId=dword:0\nOther=junk\n");
}

TEST_F(SettingsStoreTest, WritesOfAnotherProcessShowInTheNextRead) {
    // Both stores are open before the first write, so a copy of the file loaded at construction
    // and never refreshed would fail here.
    SettingsStore first(StorePath());
    SettingsStore second(StorePath());
    ASSERT_TRUE(first.WriteDword(kKey, "dwLanguageId", 1033));
    EXPECT_EQ(second.ReadDword(kKey, "dwLanguageId"), 1033u);
    ASSERT_TRUE(second.WriteDword(kKey, "dwLanguageId", 1031));
    EXPECT_EQ(first.ReadDword(kKey, "dwLanguageId"), 1031u);
}

TEST_F(SettingsStoreTest, UnwritableStoreKeepsValuesForTheRun) {
    // A plain file stands where a folder is needed, so the path cannot be created whatever rights
    // the test runs with.
    folder_.Write("not-a-folder", "");
    SettingsStore store(folder_.File("not-a-folder/Orvane/settings.ini"));
    EXPECT_FALSE(store.WriteDword(kKey, "dwLanguageId", 1031));
    EXPECT_EQ(store.ReadDword(kKey, "dwLanguageId"), 1031u);
    EXPECT_FALSE(store.WriteString(kKey, "Name", "text"));
    // A second failed write must not drop the value kept from the first.
    EXPECT_EQ(store.ReadDword(kKey, "dwLanguageId"), 1031u);
    EXPECT_EQ(store.ReadString(kKey, "Name"), "text");
}

// A store too large to be ours is kept aside whole, and the settings begin anew.
TEST_F(SettingsStoreTest, FileThatCannotBeReadWholeIsKeptAsideNeverOverwritten) {
    const std::string huge = "[Software\\Orvane]\n" + std::string(2 * 1024 * 1024, ';');
    folder_.Write("settings.ini", huge);
    SettingsStore store(folder_.File("settings.ini"));
    EXPECT_TRUE(store.WriteDword(kKey, "dwLanguageId", 1031));
    EXPECT_EQ(SettingsStore(folder_.File("settings.ini")).ReadDword(kKey, "dwLanguageId"), 1031u);
    const std::vector<std::string> kept = TakeSetAsideFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(TempFolder::Read(kept[0]), huge);
}

TEST(SettingsStorePath, FollowsXdgConfigHome) {
    testing::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", "/custom/config");
    EXPECT_EQ(SettingsStore::DefaultPath(), "/custom/config/Orvane/settings.ini");
    // A relative XDG_CONFIG_HOME is ignored and HOME decides. The variable is set twice, which is
    // fine because ScopedEnv restores in reverse order and ends with the original value.
    env.Set("XDG_CONFIG_HOME", "relative/ignored").Set("HOME", "/home/someone");
    EXPECT_EQ(SettingsStore::DefaultPath(), "/home/someone/.config/Orvane/settings.ini");
}

}  // namespace
}  // namespace tarnix
