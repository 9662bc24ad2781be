/*
 * Checks how a locale name becomes a numeric language identifier, and which environment variable
 * supplies that name.
 */
#include "ui/text/system_language.h"

#include <gtest/gtest.h>

#include "scoped_env.h"

namespace tarnix {
namespace {

// Encoding and @ suffix do not matter. A region without its own entry takes its language's main
// one, so de_AT gives 1031, and an unknown language gives 1033.
TEST(SystemLanguage, LocaleNamesMapToLanguageIdentifiers) {
    const std::pair<std::string_view, std::uint16_t> cases[] = {
        {"de_DE.UTF-8", 1031}, {"de_AT@euro", 1031}, {"de", 1031},    {"en_US.UTF-8", 1033},
        {"en_GB", 2057},       {"en_AU.utf8", 3081}, {"en_IN", 1033}, {"fr_FR.UTF-8", 1036},
        {"fr_LU", 1036},       {"it_IT", 1040},      {"C", 1033},     {"POSIX", 1033},
        {"C.UTF-8", 1033},     {"", 1033},           {"xx_YY", 1033}, {"_", 1033},
    };
    for (const auto& [locale, id] : cases)
        EXPECT_EQ(LanguageIdFromLocale(locale), id) << locale;
}

TEST(SystemLanguage, LcAllThenLcMessagesThenLang) {
    testing::ScopedEnv env;
    // Starts with the weakest variable; each stronger one is added while the weaker stay set,
    // which proves the order.
    env.Set("LC_ALL", std::nullopt).Set("LC_MESSAGES", std::nullopt).Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(SystemDefaultLanguageId(), 1031);
    env.Set("LC_MESSAGES", "en_GB.UTF-8");
    EXPECT_EQ(SystemDefaultLanguageId(), 2057);
    env.Set("LC_ALL", "fr_FR");
    EXPECT_EQ(SystemDefaultLanguageId(), 1036);
    // Empty values count as unset.
    env.Set("LC_ALL", "").Set("LC_MESSAGES", "").Set("LANG", std::nullopt);
    EXPECT_EQ(SystemDefaultLanguageId(), 1033);
}

}  // namespace
}  // namespace tarnix
