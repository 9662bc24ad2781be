// repair: finishes a write that was cut off (killed, refused, unplugged) from the intent it left
// in the data folder, or, with --discard, forgets it.
#include <cstdio>

#include "cli/commands.h"
#include "model/write_intent.h"
#include "platform/text_encoding.h"

namespace tarnix {

// Nothing left to finish counts as success, with or without --discard.
int RepairCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl repair [--discard]\n";
    const bool discard = arguments.size() == 1 && arguments[0] == "--discard";
    if (!arguments.empty() && !discard) return UsageError("repair takes only --discard", kUsage);
    if (const int failed = environment.Connect()) return failed;
    const std::string& folder = environment.files.DataFolder();
    // `present` without `intent` means that a record was left but could not be read.
    const LeftIntent left = LeftWriteIntent(folder);
    if (!left.present) {
        std::printf("Nothing to repair: no write to the keyboard was cut off.\n");
        return kExitOk;
    }
    // A damaged record is removed even without --discard, since it can never be finished. With
    // --discard the damage does not matter and the command succeeds.
    if (discard || !left.intent) {
        if (!ClearWriteIntent(folder)) {
            std::fprintf(stderr, "tarnixctl: cannot remove %s\n", WriteIntentPath(folder).c_str());
            return kExitFailed;
        }
        if (discard) {
            std::printf("Forgotten: the keyboard keeps what it holds now.\n");
            return kExitOk;
        }
        std::fprintf(stderr,
                     "tarnixctl: the record of the write that was cut off is damaged, so it "
                     "cannot be finished; restore a backup or import your configuration again\n");
        return kExitFailed;
    }
    // The intent can be dereferenced here because a missing one has returned above.
    const WriteReport report = FinishWrite(environment.link, folder, *left.intent);
    if (const int failed = environment.ReportWrite(report)) return failed;
    // The operation name was read from the data folder, so control characters are escaped before
    // it reaches the terminal.
    std::printf("Finished the write that was cut off (%s).\n",
                EscapeControls(left.intent->operation).c_str());
    return kExitOk;
}

}  // namespace tarnix
