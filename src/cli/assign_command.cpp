#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "model/archive_file.h"
#include "model/configuration_file.h"
#include "model/key_conversions.h"
#include "model/key_map_writer.h"
#include "model/key_table.h"
#include "model/key_words.h"
#include "platform/ini_document.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage =
    "usage: tarnixctl assign [--profile 1-3] KEY ACTION  (tarnixctl assign --help lists both)\n";

std::optional<int> RecordIndexNamed(std::string_view word, const TextLookup& texts) {
    if (const std::optional<int> index = NumberIn(word, 0, kLayerRecordCount - 1)) return index;
    if ((word.starts_with("G") || word.starts_with("g")) &&
        NumberIn(word.substr(1), 1, kGKeyCount)) {
        return 255 + *NumberIn(word.substr(1), 1, kGKeyCount);
    }
    if (const std::optional<KeyCode> key = KeyNamed(word, texts)) return KeyIndexOf(*key);
    return std::nullopt;
}

}  // namespace

int AssignCommand(CliEnvironment& environment, Arguments arguments) {
    std::optional<int> profile;
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--profile") {
            words.push_back(arguments[i]);
        } else if (i + 1 >= arguments.size() || !(profile = NumberIn(arguments[++i], 1, 3))) {
            return UsageError("--profile takes 1, 2 or 3", kUsage);
        }
    }
    if (words.size() != 2) return UsageError("assign takes a key and an action", kUsage);
    const std::optional<int> index = RecordIndexNamed(words[0], environment.language);
    if (!index) return UsageError("'" + std::string(words[0]) + "' is not a key", kUsage);
    if (const int failed = environment.Connect(true)) return failed;

    if (!environment.LoadConfiguration()) return kExitFailed;
    const int active = environment.link.DevGetActiveProfile();
    const int target = profile ? *profile - 1 : active;
    std::lock_guard lock(environment.store.ConfigLock());
    KeyboardConfig& config = environment.store.Config();
    std::optional<KeyAssignment> record =
        ActionNamed(words[1], environment.language, config.macros, nullptr);
    if (!record) return UsageError("'" + std::string(words[1]) + "' is not an action", kUsage);
    if (target < 0) {
        std::fprintf(stderr, "tarnixctl: the keyboard did not report its active profile\n");
        return kExitFailed;
    }
    if (record->type != AssignMacro) record->gKeyCode = GKeyCodeOfIndex(*index);
    config.Table()[static_cast<std::size_t>(target * kLayerRecordCount + *index)] = *record;
    environment.store.MarkEdited(target);
    // The working archive exists only once the program has met the keyboard, and every
    // connection rewrites it from the keyboard: the keyboard write below is what counts.
    static_cast<void>(
        SaveWorkingArchive(WorkingArchivePath(environment.files.DataFolder()), config));
    // The edited profile is written, as Apply writes it.
    KeyMapWriter writer{environment.store,     environment.link,
                        environment.prompt,    environment.language,
                        environment.files.DataFolder(), "tarnixctl assign"};
    static_cast<void>(writer.CommitConfig(false));
    return environment.ReportWrite(writer.report, writer.namesDropped);
}

}  // namespace tarnix
