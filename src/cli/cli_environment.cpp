#include "cli/cli_environment.h"

#include "cli/keyboard_session.h"
#include "ui/text/system_language.h"

namespace tarnix {

CliEnvironment::CliEnvironment()
    : paths(AppPaths::FromExecutable(ExecutablePath())),
      settings(SettingsStore::DefaultPath()),
      language(paths.programFolder, settings, SystemDefaultLanguageId),
      files(UserDataFolder(), paths.defaultColourPrefix) {}

bool CliEnvironment::Connect() {
    const std::optional<std::string> found = ConnectKeyboard(link);
    if (!found) {
        std::fprintf(stderr, "tarnixctl: no keyboard found\n");
        return false;
    }
    node = *found;
    return true;
}

}  // namespace tarnix
