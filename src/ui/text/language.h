// The language texts: which language the user has chosen, and the texts of the language files
// that ship beside the program ("Lang0409.ini", "Lang0407.ini"). Nothing is cached: every lookup
// reads the stored choice and the file anew, so a change of language shows in the next lookup.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "ui/text/text_lookup.h"

namespace tarnix {

class SettingsStore;

struct LanguageRow {
    std::uint16_t id;          // Windows language identifier
    std::string_view nameKey;  // text key of the language's display name
    std::string_view code;     // ISO 639-1 code: names Qt's translations and the help page
};

// The offered languages; a row's place is its language index.
inline constexpr std::array<LanguageRow, 2> kLanguageTable = {{
    {1033, "ENGINSH_6", "en"},  // English (United States), Lang0409.ini
    {1031, "GERMAN_7", "de"},   // German (Germany), Lang0407.ini
}};

// The row of language index `index`; row 0 for an index outside the table, as the lookups do.
const LanguageRow& LanguageRowAt(int index);

// The value name of the stored choice in kAppSettingsKey.
inline constexpr std::string_view kLanguageIdValue = "dwLanguageId";

// "Lang%04X.ini": the file name of a language identifier.
std::string LanguageFileName(std::uint32_t languageId);

// Identifiers that select another row on first start; consulted only while no language has
// been chosen yet.
std::uint16_t RegionalLanguageTarget(std::uint16_t languageId);

class Language final : public TextLookup {
  public:
    using SystemLanguageSource = std::function<std::uint16_t()>;
    // Reads a language file by its path; by default from disk, bounded as every INI file is.
    using FileSource = std::function<FileRead(const std::string& path)>;

    // `programFolder` holds the language files and ends with '/'.
    Language(std::string programFolder, SettingsStore& store, SystemLanguageSource systemLanguage,
             FileSource files = ReadLanguageFile);

    // The current language identifier; on first start it is derived from the system language
    // and stored.
    std::uint32_t GetLanguageId() const;
    // The row of the current identifier, 0 when the table does not hold it.
    int GetLanguageIndex() const;
    void SetLanguageId(std::uint32_t languageId);

    // The text of `key` in section "TEXT", "LIGHT" or "MODE" of row `index`'s file (row 0 for an
    // index outside the table): the value, "" for an empty value, "#Error" when the file, the
    // section or the key is missing. At most 259 characters.
    std::string GetLangText(std::string_view key, int index) const;
    std::string GetLangLightText(std::string_view key, int index) const;
    std::string GetLangModeText(std::string_view key, int index) const;

    // GetLangText in the current language.
    std::string Text(std::string_view key) const override;

  private:
    static FileRead ReadLanguageFile(const std::string& path);
    std::string Lookup(std::string_view section, std::string_view key, int index) const;

    std::string programFolder_;
    SettingsStore& store_;
    SystemLanguageSource systemLanguage_;
    FileSource files_;
};

}  // namespace tarnix
