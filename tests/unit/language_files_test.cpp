// The shipped language files hold a real text for every key the program asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/key_table.h"
#include "platform/settings_store.h"
#include "temp_folder.h"
#include "ui/text/language.h"

namespace tarnix {
namespace {

// The texts the windows and messages ask for by key.
constexpr std::string_view kInterfaceTextKeys[] = {
    "MAIN_CAPTION",
    "MAIN_HELP_PROMPT",
    "MAIN_CLOSE_PROMPT",
    "MAIN_MINIMIZE_PROMPT",
    "MAIN_MENU_PROMPT",
    "MAIN_APPLY_PROMPT",
    "MAIN_SWITCH_FUNCTION_TEXT",
    "MAIN_SWITCH_COLOR_TEXT",
    "MAIN_PROMPT_DEFAULT",
    "MAIN_PROMPT_INPORT",
    "MAIN_NO_DEVICE_PROMPT",
    "MAIN_NO_ACCESS_PROMPT",
    "PROFILE_1",
    "PROFILE_2",
    "PROFILE_3",
    "PROFILE_MACRO",
    "PROFILE_DEFAULT",
    "PROFILE_MACRO1",
    "PROFILE_DEFAULT1",
    "PROFILE_OK",
    "PROFILE_CANCLE",
    "PROFILE_APPLY",
    "ENGINSH_6",
    "GERMAN_7",
    "MENU_1",
    "MENU_2",
    "MENU_3",
    "MENU_4",
    "MAIN_DEFAULT_MATRIX_PROMPT",
    "MAIN_PROMPT_READ_FAILED",
    "MAIN_PROMPT_WRITE_UNREAD",
    "MAIN_PROMPT_KEEP_CHANGES",
    "MAIN_PROMPT_CHANGED_ELSEWHERE",
    "MAIN_PROMPT_KEYBOARD_BUSY",
    "MAIN_PROMPT_REPAIR",
    "MAIN_PROMPT_REPAIR_FAILED",
    "KEY_PROMPT_CONFIG_REPLACED",
    "MAIN_PROMPT_RESTORE_FAILED",
    "MAIN_PROMPT_BACKUP_FAILED",
    "UPDATE_BACKUP_FAILED_PROMPT",
    "LANG_ABOUT_TITLE",
    "GUANYU_JIESHAO",
    "GUANYU_BANQUAN",
    "LANG_ABOUT_OK",
    "KEYBOARD_TRAY_DESC",
    "MENU_11",
    "MENU_22",
    "MENU_33",
    "UNKNOWN_KEY",
    "A1",
    "A2",
    "A3",
    "A4",
    "A5",
    "KEY_PROMPT_SET",
    "KEY_PROMPT_SINGLE",
    "KEY_PROMPT_MACRO",
    "KEY_PROMPT_MEDIA",
    "KEY_PROMPT_FUNCTION",
    "EXTRA_MACRO_TOO_LONG",
    "EXTRA_PROFILE_SPACE_TIGHT",
    "MACRO_DELETE_CONFIRM_OF_KEYS",
    "MACRO_NEW_PREFIX",
    "SINGLE_KEY",
    "MACRO_SETTING",
    "MULTI_MEDIA",
    "FUNCTION_KEY",
    "SINGLE_STATIC",
    "KEY_SETTING_TISHI",
    "MACRO_NAME_SETTING",
    "MACRO_EDIT_TISHI",
    "KEY_SETTING_TITLE_OF",
    "MACRO_EDIT_TITLE_OF",
    "MEDIA_EDIT_TISHI",
    "FUNCTION_TISHI",
    "IDS_MACRO_KB_KEY",
    "IDS_MACRO_MOU_KEY",
    "MACRO_CYCLES",
    "RECORD_DELAY",
    "COMPOSITE_PROMPT_OSK",
    "MACRO_OK",
    "MACRO_CANCLE",
    "A_RECORD",
    "A_TOP",
    "A_TOP1",
    "A_UP",
    "A_DOWN",
    "A_DOWN1",
    "A_BOTTOM",
    "A_DELETE",
    "A_CLEAR",
    "MACRO_KEYS_TISHI",
    "MACRO_ACTION_TISHI",
    "MACRO_DELAY_MS",
    "MACRO_ERR_MAX",
    "MACRO_ACTION_CLEAR_CONFIRM",
    "MACRO_ACTION_ERR_DELAY_MAX",
    "MACRO_ACTION_ERR_MODIFY",
    "MACRO_ACTION_RECORD",
    "MACRO_ACTION_STOP_RECORD",
    "MACRO_ACTION_STOP_RECORD1",
    "MACRO_ACTION_RECORD_DELAY",
    "PROFILE_FORMAT_ERROR",
    "PROFILE_NEW",
    "PROFILE_LOAD_PROMPT",
    "DEFAULT_PROFILE_NAME",
    "PROFILE_TIP",
    "PROFILE_SELECT_PROMPT",
    "PROFILE_SEELCT_PROMPT2",
    "PROFILE_LIST_ACTIVE",
    "PROFILE_LIST_NAME",
    "PROFILE_LIST_PATH",
    "UPDATE_BUTTON_UPDATE",
    "UPDATE_BUTTON_CANCEL",
    "UPDATE_BUTTON_OPEN",
    "UPDATE_BUTTON_BACKUP",
    "UPDATE_CHOOSE_FILE",
    "UPDATE_NO_BOOT_MODE",
    "UPDATE_CANNOT_START",
    "UPDATE_BACKUP_WRITTEN",
    "UPDATE_BACKUP_FAILED",
    "MACRO_IMPORT",
    "MACRO_EXPORT",
    "MACRO_IMPORT_FAILED",
    "MACRO_EXPORT_FAILED",
    "FILE_SET_ASIDE",
    "PROFILE_TITLE",
    "PROFILE_BUTTON_ADD",
    "PROFILE_BUTTON_LOAD",
    "PROFILE_BUTTON_DELETE",
    "UPDATE_TITLE",
    "HELP_CANNOT_OPEN",
    "ABOUT_HELP_LINK",
    "COMPOSITE_OSK_MISSING",
    "KEY_WAYLAND_KEPT_KEYS",
    "MAIN_PROMPT_KEYBOARD_LEFT",
    "MAIN_PROMPT_KEYBOARD_LEFT_KEPT",
    "MACRO_PLAY_ON_G9",
    "COMPOSITE_CANCEL_TIP",
    "MAIN_PROMPT_BACKUP_DONE",
    "MAIN_PROMPT_RESTORE_DONE",
    "PROFILE_WORKING_NAME",
    "LIGHT_KEYS_HINT",
    "LIGHT_PANEL_HELP",
    "LIGHT_KEYS_HINT_NO_PAINT",
    "LIGHT_REPORT_RATE_TIP1",
    "LIGHT_REPORT_RATE_TIP2",
    "LIGHT_REPORT_RATE_TIP3",
    "LIGHT_REPORT_RATE_TIP4",
};
// These names are looked up with GetLangLightText rather than GetLangText, so they stay out of
// AllTextKeys. The placeholder check walks AllTextKeys and therefore does not look at their texts.
constexpr std::string_view kLightKeys[] = {"Usb",   "Deng",   "Light", "FX",  "Speed",
                                           "Color", "JColor", "DC",    "Tool"};

// The texts that are formats, with the one placeholder each must hold.
constexpr std::pair<std::string_view, std::string_view> kFormats[] = {
    {"UNKNOWN_KEY", "%d"},
    {"MACRO_ERR_MAX", "%d"},
    {"MACRO_ACTION_ERR_DELAY_MAX", "%d"},
    {"PROFILE_FORMAT_ERROR", "%s"},
    {"MACRO_IMPORT_FAILED", "%s"},
    {"MACRO_EXPORT_FAILED", "%s"},
    {"FILE_SET_ASIDE", "%s"},
    {"HELP_CANNOT_OPEN", "%s"},
    {"KEY_SETTING_TITLE_OF", "%s"},
    {"MACRO_EDIT_TITLE_OF", "%s"},
    {"MAIN_PROMPT_BACKUP_DONE", "%s"},
    {"MAIN_PROMPT_KEYBOARD_BUSY", "%s"},
    {"MAIN_PROMPT_REPAIR", "%s"},
    {"MAIN_PROMPT_RESTORE_DONE", "%s"},
    {"PROFILE_WORKING_NAME", "%d"},
    {"LIGHT_KEYS_HINT", "%s"},
};

// Joins the fixed list above with the keys that the key slot table and the consumer usage table
// name themselves, so a new table row is covered without an edit here. A key named in more than
// one place appears more than once, which costs a repeated lookup and changes no result.
std::vector<std::string> AllTextKeys() {
    std::vector<std::string> keys(std::begin(kInterfaceTextKeys), std::end(kInterfaceTextKeys));
    // A slot whose languageKey is empty names no text, so it is passed over. The tables hand out
    // string views; emplace_back is what turns each into an owned std::string, since push_back
    // would not convert a view implicitly.
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        const std::string_view key = KeySlotAt(slot).languageKey;
        if (!key.empty()) keys.emplace_back(key);
    }
    for (const ConsumerUsage& usage : ConsumerUsageTable()) {
        if (!usage.languageKey.empty()) keys.emplace_back(usage.languageKey);
    }
    // Both ends count: the loop adds FUNC_KEY_DESC1 up to FUNC_KEY_DESC11. A twelfth description
    // would need the bound raised to be checked.
    for (int n = 1; n <= 11; ++n)
        keys.push_back("FUNC_KEY_DESC" + std::to_string(n));
    return keys;
}

// The parameter is the row of the language table that a test passes to its lookups: 0 reads the
// English file, 1 the German one. Each test instance gets a new fixture, and with it its own
// settings file.
class LanguageFiles : public ::testing::TestWithParam<int> {
  protected:
    // TARNIX_DATA_DIR is a string literal joined to "/" at compile time, so the texts come from
    // the real data folder while the settings stay in a temporary one. The tests name the row in
    // each lookup, so the system language given here does not decide which file is read. The
    // lambda spells out std::uint16_t because a bare 1033 would make it return int.
    LanguageFiles()
        : store_(folder_.File("settings.ini")),
          language_(TARNIX_DATA_DIR "/", store_, [] { return std::uint16_t{1033}; }) {}
    // Members are built in this order and destroyed in reverse. The constructor uses folder_ to
    // place store_ and passes store_ to language_, so moving a line up would use an object before
    // it exists.
    testing::TempFolder folder_;
    SettingsStore store_;
    Language language_;
};

// A lookup gives "#Error" for a key that is absent and an empty string for a key with nothing
// after its equals sign; either one fails. EXPECT lets the loops go on, so one run lists each key
// that lacks a text.
TEST_P(LanguageFiles, EveryKeyHasAText) {
    const int index = GetParam();
    for (const std::string& key : AllTextKeys()) {
        const std::string text = language_.GetLangText(key, index);
        EXPECT_FALSE(text.empty() || text == "#Error") << key;
    }
    for (std::string_view key : kLightKeys) {
        const std::string text = language_.GetLangLightText(key, index);
        EXPECT_FALSE(text.empty() || text == "#Error") << key;
    }
    // Mode texts are keyed by the plain decimal number, "1" to "20", without padding.
    for (int mode = 1; mode <= 20; ++mode) {
        const std::string text = language_.GetLangModeText(std::to_string(mode), index);
        EXPECT_FALSE(text.empty() || text == "#Error") << "mode " << mode;
    }
}

// Keeps texts and kFormats in step in both directions: a key listed there must hold its
// placeholder, and a key not listed must hold no percent sign at all, not even a doubled one. A
// new format text therefore needs a row in kFormats.
TEST_P(LanguageFiles, OnlyFormatsHoldPlaceholders) {
    const int index = GetParam();
    for (const std::string& key : AllTextKeys()) {
        const std::string text = language_.GetLangText(key, index);
        // Stays empty when no row of kFormats matches, which the check below takes to mean a plain
        // text.
        std::string_view expected;
        for (const auto& [formatKey, placeholder] : kFormats) {
            if (formatKey == key) expected = placeholder;
        }
        const std::size_t percent = text.find('%');
        if (expected.empty()) {
            EXPECT_EQ(percent, std::string::npos) << key << ": " << text;
        } else {
            // Exactly two characters are compared, so "Key %d" passes for "%d", while "%02d"
            // yields "%0" and fails. Width and length modifiers are thus ruled out too.
            EXPECT_EQ(text.substr(percent, 2), expected) << key;
            // The search resumes one past the first percent sign, so a second placeholder or a
            // literal percent sign later in the text fails.
            EXPECT_EQ(text.find('%', percent + 1), std::string::npos)
                << key << ": one placeholder only";
        }
    }
}

// Runs each test twice, with row 0 and then row 1, in the order the prefix names them. A further
// language file is checked once its row is added here.
INSTANTIATE_TEST_SUITE_P(English_German, LanguageFiles, ::testing::Values(0, 1));

}  // namespace
}  // namespace tarnix
