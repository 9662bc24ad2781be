/*
 * Checks how Language picks its language, remembers the choice and looks texts up. The fixture
 * writes two small language files and a settings path into a temporary folder, and a callback
 * stands for the system's language. Building a Language settles the identifier from the stored
 * value or the callback, so a test must put its stored value in place first. Lookups then go
 * either to a row given by index or, through Text, to the current language.
 */
#include "ui/text/language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/settings_store.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::TempFolder;

// Nothing is stored when a test begins, so each one starts as a first run unless it writes an
// identifier itself.
class LanguageTest : public ::testing::Test {
  protected:
    // The English file carries the edge cases: a key without a value and a value of 300
    // characters. The German file has one key and one section, so lookups in it can miss a key or
    // a whole section.
    LanguageTest() : store_(folder_.File("settings.ini")) {
        folder_.Write("Lang0409.ini",
                      "[TEXT]\nMAIN_CAPTION=Keyboard\nEMPTY=\nLONG=" + std::string(300, 'x') +
                          "\n[LIGHT]\nSpeed=Speed\n[MODE]\n20=Per-key colours\n");
        folder_.Write("Lang0407.ini", "[TEXT]\nMAIN_CAPTION=Tastatur\n");
    }
    Language MakeLanguage() {
        return Language(folder_.Folder(), store_, [this] { return systemLanguage_; });
    }
    // Gives nullopt when nothing is stored. The value keeps its type, so comparing with
    // SettingValue{1031u} also proves that a number was stored and not the string "1031".
    std::optional<SettingValue> Stored() const {
        return store_.Read(kAppSettingsKey, kLanguageIdValue);
    }

    TempFolder folder_;
    SettingsStore store_;
    std::uint16_t systemLanguage_ = 1033;
};

// An empty stored means the settings file holds no identifier. expectedId is checked twice,
// against the Language and against what the store holds afterwards.
struct FirstStartCase {
    const char* name;
    std::optional<SettingValue> stored;
    std::uint16_t systemLanguage;
    std::uint32_t expectedId;
    int expectedIndex;
};

TEST_F(LanguageTest, ChoosesAndStoresTheLanguage) {
    // Identifiers 1036 and 2057 have no row of their own and become 1033, row 0, before being
    // stored.
    const FirstStartCase cases[] = {
        {"first start on a German system", std::nullopt, 1031, 1031, 1},
        {"first start on a French system", std::nullopt, 1036, 1033, 0},
        {"English regional variant", std::nullopt, 2057, 1033, 0},
        // A value of another type counts as no choice: the system's language decides.
        {"stored as a string", SettingValue{std::string("1031")}, 1033, 1033, 0},
        {"stored 0 means not chosen", SettingValue{0u}, 1031, 1031, 1},
        {"stored German", SettingValue{1031u}, 1033, 1031, 1},
    };
    // Building a Language writes its choice, so each case gets a numbered settings file; with a
    // shared one the first case's 1031 would decide the second.
    int run = 0;
    for (const FirstStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore store(folder_.File("settings-" + std::to_string(++run) + ".ini"));
        if (c.stored) {
            std::visit(
                [&](const auto& value) {
                    // The branch must be chosen at compile time: the lambda is compiled for each
                    // alternative of the variant, and each writer takes just its own type.
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                        EXPECT_TRUE(store.WriteString(kAppSettingsKey, kLanguageIdValue, value));
                    } else {
                        EXPECT_TRUE(store.WriteDword(kAppSettingsKey, kLanguageIdValue, value));
                    }
                },
                *c.stored);
        }
        const Language language(folder_.Folder(), store, [&] { return c.systemLanguage; });
        EXPECT_EQ(language.GetLanguageId(), c.expectedId);
        EXPECT_EQ(language.GetLanguageIndex(), c.expectedIndex);
        EXPECT_EQ(store.Read(kAppSettingsKey, kLanguageIdValue), SettingValue{c.expectedId})
            << "the choice is stored as a DWORD";
    }
}

// A stored nonzero number counts as a choice even without a row: 1040 is neither replaced by 1033
// nor overwritten, unlike an unknown system language on a first start.
TEST_F(LanguageTest, IdentifierOutsideTheTableReadsEnglishAndStaysStored) {
    ASSERT_TRUE(store_.WriteDword(kAppSettingsKey, kLanguageIdValue, 1040));
    const Language language = MakeLanguage();
    EXPECT_EQ(language.GetLanguageIndex(), 0);
    EXPECT_EQ(language.Text("MAIN_CAPTION"), "Keyboard");
    EXPECT_EQ(Stored(), SettingValue{1040u});
}

// Rows do not fall back on each other: EMPTY is present but blank in row 0 and gives "", yet it is
// absent from row 1 and gives "#Error". Key names ignore case, and LONG is cut from 300 to 259
// characters.
TEST_F(LanguageTest, LookupsFollowThePrivateProfileResults) {
    const Language language = MakeLanguage();
    EXPECT_EQ(language.GetLangText("MAIN_CAPTION", 0), "Keyboard");
    EXPECT_EQ(language.GetLangText("main_caption", 1), "Tastatur");
    EXPECT_EQ(language.GetLangText("EMPTY", 0), "");
    EXPECT_EQ(language.GetLangText("ABSENT", 0), "#Error");
    EXPECT_EQ(language.GetLangText("EMPTY", 1), "#Error");
    EXPECT_EQ(language.GetLangText("LONG", 0), std::string(259, 'x'));
    EXPECT_EQ(language.GetLangText("MAIN_CAPTION", 7), "Keyboard") << "outside the table: row 0";
    EXPECT_EQ(language.GetLangLightText("Speed", 0), "Speed");
    EXPECT_EQ(language.GetLangLightText("Speed", 1), "#Error") << "missing section";
    EXPECT_EQ(language.GetLangModeText("20", 0), "Per-key colours");
    // The same German text was found a few lines earlier, so this also shows that lookups go to
    // the file each time instead of keeping earlier results.
    std::filesystem::remove(folder_.File("Lang0407.ini"));
    EXPECT_EQ(language.GetLangText("MAIN_CAPTION", 1), "#Error") << "missing file";
}

TEST_F(LanguageTest, ChangeOfLanguageShowsInTheNextLookup) {
    Language language = MakeLanguage();
    EXPECT_EQ(language.Text("MAIN_CAPTION"), "Keyboard");
    language.SetLanguageId(1031);
    EXPECT_EQ(language.Text("MAIN_CAPTION"), "Tastatur");
    EXPECT_EQ(Stored(), SettingValue{1031u});
}

// An ordinary file takes the name that the settings path needs as a folder, so the write fails
// whatever rights the test runs with. The choice must then come from memory.
TEST_F(LanguageTest, ChoiceLastsForTheRunWhenTheStoreCannotBeWritten) {
    folder_.Write("blocked", "");
    SettingsStore unwritable(folder_.File("blocked/settings.ini"));
    Language language(folder_.Folder(), unwritable, [] { return std::uint16_t{1033}; });
    language.SetLanguageId(1031);
    EXPECT_EQ(language.GetLanguageIndex(), 1);
    EXPECT_EQ(language.Text("MAIN_CAPTION"), "Tastatur");
}

// 1033 is 0x409 and 1031 is 0x407, which show the padding to four digits; neither has a letter
// digit, so 0xABC is there to check the upper case.
TEST(LanguageFileName, UsesFourUpperCaseHexDigits) {
    EXPECT_EQ(LanguageFileName(1033), "Lang0409.ini");
    EXPECT_EQ(LanguageFileName(1031), "Lang0407.ini");
    EXPECT_EQ(LanguageFileName(0xABC), "Lang0ABC.ini");
}

}  // namespace
}  // namespace tarnix
