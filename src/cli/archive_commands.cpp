#include <cstdio>

#include "cli/commands.h"
#include "model/archive_file.h"

namespace tarnix {
namespace {

std::optional<std::string_view> SingleFile(Arguments arguments) {
    if (arguments.size() != 1 || arguments[0].starts_with("-")) return std::nullopt;
    return arguments[0];
}

}  // namespace

int BackupCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl backup FILE\n";
    const std::optional<std::string_view> file = SingleFile(arguments);
    if (!file) return UsageError("backup takes one file name", kUsage);
    if (const int failed = environment.Connect()) return failed;
    const KeyboardRead read =
        SnapshotKeyboard(environment.link, environment.language, std::string(*file));
    if (read.failure == KeyboardReadFailure::File) {
        std::fprintf(stderr, "tarnixctl: cannot write %.*s\n", static_cast<int>(file->size()),
                     file->data());
        return kExitFailed;
    }
    if (!read) {
        std::fprintf(stderr, "tarnixctl: cannot read %s from the keyboard; no backup written\n",
                     DescribeReadFailure(read).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

int RestoreCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl restore FILE\n";
    const std::optional<std::string_view> file = SingleFile(arguments);
    if (!file) return UsageError("restore takes one file name", kUsage);
    if (const int failed = environment.Connect()) return failed;
    ModelServices services = environment.Services();
    WriteReport report;
    if (RestoreArchive(services, std::string(*file), &report)) return kExitOk;
    // A file that is not a valid archive was refused with its own message before any write.
    if (report.written.empty() && report.notWritten.empty() && report.reason.empty())
        return kExitFailed;
    return environment.ReportWrite(report);
}

int ValidateCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl validate FILE\n";
    const std::optional<std::string_view> file = SingleFile(arguments);
    if (!file) return UsageError("validate takes one file name", kUsage);
    SilentPrompt silent;  // the failed check is printed below, not shown as a message
    const ArchiveValidation validation =
        ValidateArchive(std::string(*file), environment.language, silent);
    if (validation.result == kArchiveValid) {
        std::printf("valid\n");
        return kExitOk;
    }
    std::printf("%s\n", validation.result == kArchiveUnopenable
                            ? "cannot open"
                            : ArchiveCheckName(validation.check));
    return kExitFailed;
}

}  // namespace tarnix
