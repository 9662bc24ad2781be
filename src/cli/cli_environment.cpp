#include "cli/cli_environment.h"

#include "device/keyboard_arrival.h"
#include "model/default_key_block.h"
#include "model/write_intent.h"
#include "platform/lock_holders.h"
#include "platform/text_encoding.h"
#include "ui/text/system_language.h"

namespace tarnix {

CliEnvironment::CliEnvironment()
    : paths(AppPaths::FromExecutable(ExecutablePath())),
      settings(SettingsStore::DefaultPath()),
      language(paths.programFolder, settings, SystemDefaultLanguageId),
      files(UserDataFolder(), paths.defaultColourPrefix) {}

int CliEnvironment::Connect(bool forWriting) {
    const std::optional<std::string> found = OpenKeyboard(link);
    if (!found) {
        std::fprintf(stderr, "tarnixctl: no keyboard found\n");
        return kExitNoKeyboard;
    }
    node = *found;
    HoldResult held = link.HoldKeyboard(kHoldWait, [](const std::vector<pid_t>& pids) {
        std::fprintf(stderr, "tarnixctl: waiting for %s to finish with the keyboard ...\n",
                     DescribeProcesses(pids).c_str());
    });
    switch (held.failure) {
        case HoldFailure::None:
            break;
        case HoldFailure::Absent:
            std::fprintf(stderr, "tarnixctl: no keyboard found\n");
            return kExitNoKeyboard;
        case HoldFailure::Busy:
            std::fprintf(stderr,
                         "tarnixctl: %s kept the keyboard busy for %lld s; nothing was done. "
                         "Try again when it has finished.\n",
                         DescribeProcesses(held.holders).c_str(),
                         static_cast<long long>(kHoldWait.count() / 1000));
            return kExitBusy;
        case HoldFailure::Unusable:
            std::fprintf(stderr, "tarnixctl: %s; the keyboard cannot be reached\n",
                         held.problem.c_str());
            return kExitFailed;
    }
    hold = std::move(held.hold);
    link.StateWriter().SetDefaultKeyBlockStart(BuiltInDefaultKeyBlock());
    if (!ReadArrivalState(link))
        prompt.ShowMessage(language.Text("MAIN_DEFAULT_MATRIX_PROMPT"), PromptButtons::Ok, {});
    const LeftIntent left = LeftWriteIntent(files.DataFolder());
    if (!left.present) return kExitOk;
    const std::string operation = left.intent ? left.intent->operation : "a write";
    std::fprintf(stderr,
                 "tarnixctl: %s: an earlier write (%s) was cut off, so the keyboard may hold only "
                 "part of it. 'tarnixctl repair' finishes it.\n",
                 forWriting ? "error" : "warning", EscapeControls(operation).c_str());
    return forWriting ? kExitPartlyWritten : kExitOk;
}

int CliEnvironment::ReportWrite(const WriteReport& report, bool namesDropped) {
    if (namesDropped) {
        std::fprintf(stderr,
                     "tarnixctl: warning: the macro names do not fit in the keyboard's memory: it "
                     "keeps the macros without names (they read back as Macro1, Macro2, ...)\n");
    }
    if (report.Complete()) return kExitOk;
    std::fprintf(stderr, "tarnixctl: %s\n", EscapeControls(DescribeWrite(report)).c_str());
    if (report.outcome != WriteReport::Outcome::PartlyWritten) return kExitFailed;
    std::fprintf(stderr, "tarnixctl: 'tarnixctl repair' finishes the write.\n");
    return kExitPartlyWritten;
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
