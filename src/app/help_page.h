// The program's help, opened by F1 and the help buttons of every window: the page of the user's
// language, in the desktop's program for web pages.
#pragma once

#include "platform/paths.h"
#include "platform/user_prompt.h"
#include "ui/text/language.h"

namespace tarnix {

// Opens the help page of the current language. Where the desktop has no program to show it,
// the user is told where the page lies, so that it can be opened by hand.
void OpenHelpPage(const AppPaths& paths, const Language& language, UserPrompt& prompt);

}  // namespace tarnix
