// The system's default language, taken from the locale settings of the environment and named
// by its Windows language identifier, the number the stored language choice uses.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnix {

// Maps a POSIX locale name ("de_DE.UTF-8", "en_GB@euro", "fr") to a language identifier:
// every German locale gives 1031; English, French, Spanish and a few other locales give their
// regional identifier; "C", "POSIX", empty and unknown names give 1033.
std::uint16_t LanguageIdFromLocale(std::string_view locale);

// LanguageIdFromLocale of the first non-empty of LC_ALL, LC_MESSAGES and LANG.
std::uint16_t SystemDefaultLanguageId();

}  // namespace tarnix
