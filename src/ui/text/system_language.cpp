/*
 * Turns the environment's locale setting into a Windows language identifier by two searches of a
 * fixed table, first for the whole locale name and then for its language part alone.
 */
#include "ui/text/system_language.h"

#include <array>
#include <cstdlib>

namespace tarnix {
namespace {

struct LocaleId {
    std::string_view locale;  // "ll" or "ll_CC"
    std::uint16_t id;
};

// Regional entries first; a bare language entry serves every region not listed.
constexpr std::array<LocaleId, 30> kLocaleIds = {{
    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105},  {"en_NZ", 5129},
    {"en_IE", 6153}, {"en_ZA", 7177}, {"en_JM", 8201}, {"en_BZ", 10249}, {"en_TT", 11273},
    {"en", 1033},    {"de", 1031},    {"fr_FR", 1036}, {"fr_BE", 2060},  {"fr_CA", 3084},
    {"fr_CH", 4108}, {"fr", 1036},    {"es_ES", 3082}, {"es_MX", 2058},  {"es", 3082},
    {"it", 1040},    {"nl", 1043},    {"pt_BR", 1046}, {"pt", 2070},     {"pl", 1045},
    {"ru", 1049},    {"ja", 1041},    {"ko", 1042},    {"zh_TW", 1028},  {"zh", 2052},
}};

constexpr std::uint16_t kEnglishUnitedStates = 1033;

}  // namespace

std::uint16_t LanguageIdFromLocale(std::string_view locale) {
    // Drop the code set and modifier: "de_AT.UTF-8@euro" -> "de_AT".
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::string_view language = locale.substr(0, locale.find('_'));
    for (const LocaleId& entry : kLocaleIds) {
        if (entry.locale == locale) return entry.id;
    }
    // Reached by de_AT, say, which has no entry of its own: its part before '_' finds "de" and
    // gives 1031.
    for (const LocaleId& entry : kLocaleIds) {
        if (entry.locale == language) return entry.id;
    }
    return kEnglishUnitedStates;
}

std::uint16_t SystemDefaultLanguageId() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable with a value decides alone, even when the table does not know it:
        // LC_ALL=C with LANG=de_DE gives 1033.
        if (value != nullptr && value[0] != '\0') return LanguageIdFromLocale(value);
    }
    return kEnglishUnitedStates;
}

}  // namespace tarnix
