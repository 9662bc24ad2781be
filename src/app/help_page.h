// The program's help, opened by F1 and the help buttons of every window.
#pragma once

#include "platform/paths.h"

namespace tarnix {

void OpenHelpPage(const AppPaths& paths);

}  // namespace tarnix
