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
    if (!environment.Connect()) return kExitNoKeyboard;
    if (!SnapshotKeyboard(environment.link, environment.language, std::string(*file))) {
        std::fprintf(stderr, "tarnixctl: could not read the keyboard's configuration into %.*s\n",
                     static_cast<int>(file->size()), file->data());
        return kExitFailed;
    }
    return kExitOk;
}

int RestoreCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl restore FILE\n";
    const std::optional<std::string_view> file = SingleFile(arguments);
    if (!file) return UsageError("restore takes one file name", kUsage);
    if (!environment.Connect()) return kExitNoKeyboard;
    ModelServices services = environment.Services();
    return RestoreArchive(services, std::string(*file)) ? kExitOk : kExitFailed;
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
