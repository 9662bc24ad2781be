/*
 * Finds the program's texts in the current language. The language id is kept in the settings
 * store; GetLanguageId fills it from the system language when none is set, GetLanguageIndex turns
 * it into a row of kLanguageTable, and Lookup reads a text from that row's file. The class keeps
 * no texts itself, so each lookup asks the file source again.
 */
#include "ui/text/language.h"

#include <cstdio>

#include "platform/ini_file.h"
#include "platform/settings_store.h"

namespace tarnix {
namespace {

constexpr std::uint16_t kEnglishUnitedStates = 1033;
constexpr std::uint16_t kGerman = 1031;
constexpr std::string_view kMissingText = "#Error";

// English regional variants all read the English texts.
constexpr std::array<std::uint16_t, 10> kEnglishRegions = {2057, 3081, 4105, 5129,  6153,
                                                           7177, 8201, 9225, 10249, 11273};

}  // namespace

// The id is written as at least four hexadecimal digits: 1033 gives "Lang0409.ini".
std::string LanguageFileName(std::uint32_t languageId) {
    char name[32];
    std::snprintf(name, sizeof name, "Lang%04X.ini", static_cast<unsigned>(languageId));
    return name;
}

std::uint16_t RegionalLanguageTarget(std::uint16_t languageId) {
    for (std::uint16_t region : kEnglishRegions) {
        if (region == languageId) return kEnglishUnitedStates;
    }
    return languageId;
}

Language::Language(std::string programFolder, SettingsStore& store,
                   SystemLanguageSource systemLanguage, FileSource files)
    : programFolder_(std::move(programFolder)),
      store_(store),
      systemLanguage_(std::move(systemLanguage)),
      files_(std::move(files)) {}

FileRead Language::ReadLanguageFile(const std::string& path) {
    return ReadFileBounded(path, CIniFile::kMaxFileBytes);
}

// A stored 0 means that no language is chosen yet, and a missing value is first written as 0. Any
// other stored id is returned as it is, even if the table has no row for it.
std::uint32_t Language::GetLanguageId() const {
    const std::optional<std::uint32_t> stored = store_.ReadDword(kAppSettingsKey, kLanguageIdValue);
    if (!stored) store_.WriteDword(kAppSettingsKey, kLanguageIdValue, 0);
    if (stored && *stored != 0) return *stored;

    std::uint16_t id = RegionalLanguageTarget(systemLanguage_());
    // Only English and German are taken from the system: 2057 has already become 1033, 1031 stays,
    // and 1036 becomes 1033.
    if (id != kEnglishUnitedStates && id != kGerman) id = kEnglishUnitedStates;
    // Storing the choice means that the system is not asked again until the stored id is 0.
    store_.WriteDword(kAppSettingsKey, kLanguageIdValue, id);
    return id;
}

int Language::GetLanguageIndex() const {
    const std::uint32_t id = GetLanguageId();
    for (std::size_t row = 0; row < kLanguageTable.size(); ++row) {
        if (kLanguageTable[row].id == id) return static_cast<int>(row);
    }
    // An id without a row falls back to the first language of the table.
    return 0;
}

void Language::SetLanguageId(std::uint32_t languageId) {
    store_.WriteDword(kAppSettingsKey, kLanguageIdValue, languageId);
}

// A negative or too large index gives row 0, so callers need not check it.
const LanguageRow& LanguageRowAt(int index) {
    const bool inTable = index >= 0 && static_cast<std::size_t>(index) < kLanguageTable.size();
    return kLanguageTable[inTable ? static_cast<std::size_t>(index) : 0];
}

std::string Language::Lookup(std::string_view section, std::string_view key, int index) const {
    const LanguageRow& row = LanguageRowAt(index);
    std::optional<std::string> text =
        CIniFile::ReadFrom(files_(programFolder_ + LanguageFileName(row.id)), section, key);
    // A text that is not found shows as "#Error" on screen instead of leaving a blank.
    return text ? std::move(*text) : std::string(kMissingText);
}

std::string Language::GetLangText(std::string_view key, int index) const {
    return Lookup("TEXT", key, index);
}

std::string Language::GetLangLightText(std::string_view key, int index) const {
    return Lookup("LIGHT", key, index);
}

std::string Language::GetLangModeText(std::string_view key, int index) const {
    return Lookup("MODE", key, index);
}

// Looks up the language on each call, so a change through SetLanguageId takes effect with the next
// text.
std::string Language::Text(std::string_view key) const {
    return GetLangText(key, GetLanguageIndex());
}

}  // namespace tarnix
