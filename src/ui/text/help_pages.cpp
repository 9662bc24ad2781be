/*
 * Chooses a language's help page by checking whether its own file exists.
 */
#include "ui/text/help_pages.h"

#include <filesystem>

#include "ui/text/language.h"

namespace tarnix {

std::string HelpPagePath(const std::string& helpFolder, int languageIndex) {
    const std::string english = helpFolder + "index.html";
    const std::string_view code = LanguageRowAt(languageIndex).code;
    if (code == "en") return english;
    const std::string own = helpFolder + "index." + std::string(code) + ".html";
    std::error_code error;
    // With the error code a path that cannot be checked counts as no page instead of throwing, so
    // the English one is used.
    return std::filesystem::is_regular_file(own, error) ? own : english;
}

}  // namespace tarnix
