#include "cli/cli_environment.h"

#include "device/keyboard_arrival.h"
#include "model/default_key_block.h"
#include "ui/text/system_language.h"

namespace tarnix {

CliEnvironment::CliEnvironment()
    : paths(AppPaths::FromExecutable(ExecutablePath())),
      settings(SettingsStore::DefaultPath()),
      language(paths.programFolder, settings, SystemDefaultLanguageId),
      files(UserDataFolder(), paths.defaultColourPrefix) {}

bool CliEnvironment::Connect() {
    const std::optional<KeyboardConnection> found = ConnectKeyboard(link, BuiltInDefaultKeyBlock());
    if (!found) {
        std::fprintf(stderr, "tarnixctl: no keyboard found\n");
        return false;
    }
    if (!found->defaultBlockRead)
        prompt.ShowMessage(language.Text("MAIN_DEFAULT_MATRIX_PROMPT"), PromptButtons::Ok, {});
    node = found->node;
    return true;
}

bool CliEnvironment::LoadConfiguration() {
    ModelServices services = Services();
    const KeyboardRead read = LoadFromKeyboard(services);
    if (!read) {
        std::fprintf(stderr, "tarnixctl: cannot read %s from the keyboard; nothing was changed\n",
                     DescribeReadFailure(read).c_str());
    }
    return static_cast<bool>(read);
}

}  // namespace tarnix
