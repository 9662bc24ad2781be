// Which help page a language reads: the help folder holds "index.html" in English and
// "index.<code>.html" for each other language that has its own page.
#pragma once

#include <string>

namespace tarnix {

// The page of the language of `languageIndex` in `helpFolder` (which ends with '/'), or the
// English page when that language has no page of its own.
std::string HelpPagePath(const std::string& helpFolder, int languageIndex);

}  // namespace tarnix
