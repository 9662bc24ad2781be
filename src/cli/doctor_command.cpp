/*
 * Runs the permission checks and prints them as JSON or as lines of text. It makes no use of the
 * environment and does not call Connect, so it can report on a setup where connecting fails. The
 * exit code follows AllWell in both forms, which lets a script ignore the text.
 */
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "device/permission_check.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage = "usage: tarnixctl doctor [--json]\n";

std::string_view StatusWord(CheckStatus status) {
    switch (status) {
        case CheckStatus::Ok:
            return "ok";
        case CheckStatus::Failed:
            return "failed";
        // Leaves the switch, so a value outside the enum also reads "unknown".
        case CheckStatus::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace

int DoctorCommand(CliEnvironment&, Arguments arguments) {
    bool json = false;
    for (std::string_view argument : arguments) {
        // The first unknown word ends the command before a check has run.
        if (argument != "--json")
            return UsageError("unknown option '" + std::string(argument) + "'", kUsage);
        json = true;
    }
    const std::vector<DoctorCheck> checks = RunPermissionChecks(DoctorSetup::FromEnvironment());
    const bool well = AllWell(checks);
    if (json) {
        nlohmann::json document = {{"ok", well}, {"checks", nlohmann::json::array()}};
        for (const DoctorCheck& check : checks) {
            nlohmann::json entry = {{"check", check.name},
                                    {"status", StatusWord(check.status)},
                                    {"detail", check.detail}};
            // "node" and "fix" are present only when they have text, so a reader must test for
            // them.
            if (!check.node.empty()) entry["node"] = check.node;
            if (!check.fix.empty()) entry["fix"] = check.fix;
            document["checks"].push_back(entry);
        }
        // By default dump throws on invalid UTF-8; `replace` substitutes such bytes.
        std::printf("%s\n",
                    document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return well ? kExitOk : kExitFailed;
    }
    // Paths and process names come from outside: nothing in them may steer the terminal.
    for (const DoctorCheck& check : checks) {
        // A string_view need not end in a null, which %s requires, hence the copy.
        std::printf("%-7s %s: %s\n", std::string(StatusWord(check.status)).c_str(),
                    check.name.c_str(), EscapeControls(check.detail).c_str());
        if (!check.fix.empty()) std::printf("        fix: %s\n", EscapeControls(check.fix).c_str());
    }
    std::fputs(well ? "All is well.\n" : "Not all is well: see the fixes above.\n", stdout);
    return well ? kExitOk : kExitFailed;
}

}  // namespace tarnix
