// tarnixctl: the keyboard from a terminal and from scripts.
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/keyboard_session.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "ui/text/language.h"
#include "ui/text/system_language.h"

namespace tarnix {
namespace {

constexpr const char* kUsage =
    "Usage: tarnixctl status\n"
    "  status   whether the keyboard is connected, its variant, firmware, active profile,\n"
    "           macro capacity and lighting modes\n";

int PrintStatus() {
    DeviceLink link;
    const std::optional<std::string> node = ConnectKeyboard(link);
    if (!node) {
        std::printf("Keyboard: not connected\n");
        return 1;
    }
    StatusBlock status{};
    if (link.DevReadStatus(status) != kDevOk) {
        std::fprintf(stderr, "tarnixctl: the keyboard at %s did not answer\n", node->c_str());
        return 1;
    }
    const DeviceState& state = link.State();
    const unsigned firmware =
        status[StatusFields::kFirmwareVersion] | status[StatusFields::kFirmwareVersion + 1] << 8;
    std::printf("Keyboard: connected (%s)\n", node->c_str());
    std::printf("Product: 0x%04X (%u key positions, %u-byte key blocks)\n",
                link.CommandDevice().Attributes().productId, state.keyCount.load(),
                state.keyBlockLength.load());
    std::printf("Firmware version: %u (0x%04X)\n", firmware, firmware);
    std::printf("Active profile: %u\n", status[StatusFields::kActiveProfile] + 1u);
    std::printf("Macro capacity: %u bytes\n", status[StatusFields::kMacroCapacityUnits] * 128u);

    SettingsStore settings(SettingsStore::DefaultPath());
    const AppPaths paths = AppPaths::FromExecutable(ExecutablePath());
    const Language language(paths.programFolder, settings, SystemDefaultLanguageId);
    const int index = language.GetLanguageIndex();
    std::printf("Lighting modes:\n");
    for (std::size_t i = 0; i < StatusFields::kModeCount; ++i) {
        const unsigned mode = status[StatusFields::kModes + i];
        if (mode == 0 || mode == 0xFE) continue;
        std::printf("  %2u  %s\n", mode,
                    language.GetLangModeText(std::to_string(mode), index).c_str());
    }
    return 0;
}

}  // namespace
}  // namespace tarnix

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "status") return tarnix::PrintStatus();
    std::fputs(tarnix::kUsage, command == "--help" || command == "-h" ? stdout : stderr);
    return command == "--help" || command == "-h" ? 0 : 2;
}
