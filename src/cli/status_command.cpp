/*
 * Reports the connected keyboard's identity, settings and lighting modes, as text or JSON. The
 * facts come from a status block read from the device, from the state the link keeps, and from the
 * data folder, which shows whether an earlier write was cut off. Everything is gathered before the
 * report starts, so a status read that fails leaves no half-printed report.
 */
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "model/write_intent.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage = "usage: tarnixctl status [--json]\n";

struct Mode {
    unsigned number;
    std::string name;
};

// Keeps the order of the status block and passes over slots that hold 0 or 0xFE. The names are
// looked up in the current language.
std::vector<Mode> OfferedModes(const StatusBlock& status, const Language& language) {
    std::vector<Mode> modes;
    const int index = language.GetLanguageIndex();
    for (std::size_t i = 0; i < StatusFields::kModeCount; ++i) {
        const unsigned mode = status[StatusFields::kModes + i];
        if (mode == 0 || mode == 0xFE) continue;
        modes.push_back({mode, language.GetLangModeText(std::to_string(mode), index)});
    }
    return modes;
}

}  // namespace

int StatusCommand(CliEnvironment& environment, Arguments arguments) {
    bool json = false;
    for (std::string_view argument : arguments) {
        if (argument != "--json")
            return UsageError("unknown option '" + std::string(argument) + "'", kUsage);
        json = true;
    }
    // With --json a missing keyboard still gives a document, but the exit code stays that of the
    // failure. Other failures print no JSON.
    if (const int failed = environment.Connect()) {
        if (json && failed == kExitNoKeyboard)
            std::printf("%s\n", nlohmann::json{{"connected", false}}.dump(2).c_str());
        return failed;
    }
    const LeftIntent left = LeftWriteIntent(environment.files.DataFolder());
    // Empty when nothing was cut off, the recorded operation when the record can be read, and "a
    // write" when it cannot.
    const std::string unfinished =
        !left.present ? "" : left.intent ? left.intent->operation : "a write";
    StatusBlock status{};
    if (environment.link.DevReadStatus(status) != kDevOk) {
        std::fprintf(stderr, "tarnixctl: the keyboard did not answer\n");
        return kExitFailed;
    }
    const DeviceState& state = environment.link.State();
    // Two bytes, low one first: 0x34 followed by 0x12 gives 0x1234. The shift binds tighter than
    // the |.
    const unsigned firmware =
        status[StatusFields::kFirmwareVersion] | status[StatusFields::kFirmwareVersion + 1] << 8;
    // The device counts profiles from 0; people count from 1.
    const unsigned profile = status[StatusFields::kActiveProfile] + 1u;
    // The status block gives the capacity in units of 128 bytes, so 16 means 2048 bytes.
    const unsigned capacity = status[StatusFields::kMacroCapacityUnits] * 128u;
    const unsigned product = environment.link.CommandDevice().Attributes().productId;
    const std::vector<Mode> modes = OfferedModes(status, environment.language);
    if (json) {
        nlohmann::json document = {{"connected", true},
                                   {"node", environment.node},
                                   {"productId", product},
                                   {"keyCount", state.keyCount.load()},
                                   {"keyBlockLength", state.keyBlockLength.load()},
                                   {"firmwareVersion", firmware},
                                   {"activeProfile", profile},
                                   {"macroCapacity", capacity},
                                   {"modes", nlohmann::json::array()},
                                   {"unfinishedWrite", nullptr}};
        // The field is in the document either way; null says that no write was cut off.
        if (left.present) document["unfinishedWrite"] = unfinished;
        for (const Mode& mode : modes)
            document["modes"].push_back({{"number", mode.number}, {"name", mode.name}});
        // By default dump throws on a string that is not valid UTF-8. The replace handler puts a
        // replacement character there instead, so an odd name cannot stop the report.
        std::printf("%s\n",
                    document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return kExitOk;
    }
    std::printf("Keyboard: connected (%s)\n", environment.node.c_str());
    std::printf("Product: 0x%04X (%u key positions, %u-byte key blocks)\n", product,
                state.keyCount.load(), state.keyBlockLength.load());
    std::printf("Firmware version: %u (0x%04X)\n", firmware, firmware);
    std::printf("Active profile: %u\n", profile);
    std::printf("Macro capacity: %u bytes\n", capacity);
    std::printf("Lighting modes:\n");
    for (const Mode& mode : modes)
        std::printf("  %2u  %s\n", mode.number, mode.name.c_str());
    if (left.present) {
        // Escaped because the operation name was read from the data folder.
        std::printf("Unfinished write: %s was cut off; the keyboard may hold only part of it "
                    "(tarnixctl repair finishes it)\n",
                    EscapeControls(unfinished).c_str());
    }
    return kExitOk;
}

}  // namespace tarnix
