/*
 * Lists, exports, imports and deletes the keyboard's macros. MacroCommand picks the action from
 * the first word, and each action works on the loaded configuration while it holds the
 * configuration lock. List and export only read the macro list. Import and delete change a copy of
 * it and hand that copy to WriteMacros, which puts it in the store, saves the working archive and
 * writes to the keyboard. Import parses its file before it connects, so a bad file is refused
 * without touching the keyboard.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/commands.h"
#include "model/archive_file.h"
#include "model/key_map_writer.h"
#include "model/key_words.h"
#include "model/macro_store.h"
#include "model/macro_text.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage =
    "usage: tarnixctl macro list | export ID FILE | import FILE [--replace ID] | delete ID\n";

// The pointer leads into `macros`, so it holds only until the list is changed or destroyed;
// nullptr means no macro carries the id.
const MacroRecord* FindMacro(const MacroList& macros, int id) {
    for (const MacroRecord& macro : macros) {
        if (macro.id == id) return &macro;
    }
    return nullptr;
}

int List(const MacroList& macros) {
    for (const MacroRecord& macro : macros) {
        std::printf("%3d  %-30s cycles %-3d %zu steps\n", macro.id,
                    EscapeControls(Utf16ToUtf8(macro.Name())).c_str(), macro.cycleCount,
                    macro.Actions().size());
    }
    return kExitOk;
}

int Export(const MacroList& macros, std::string_view idWord, std::string_view file) {
    // A word that is no number in range leaves `id` empty and ends in the same message as a valid
    // id that no macro carries.
    const std::optional<int> id = NumberIn(idWord, 1, kMaxMacros);
    const MacroRecord* macro = id ? FindMacro(macros, *id) : nullptr;
    if (macro == nullptr)
        return UsageError("the keyboard has no macro '" + std::string(idWord) + "'", kUsage);
    if (!WriteMacroTextFile(std::string(file), *macro)) {
        // A string_view need not end in a null character, so its length goes along through %.*s.
        std::fprintf(stderr, "tarnixctl: cannot write %.*s\n", static_cast<int>(file.size()),
                     file.data());
        return kExitFailed;
    }
    return kExitOk;
}

// The smallest id from 1 to 100 that no macro carries, 0 when all are taken.
std::uint16_t FreeId(const MacroList& macros) {
    // With ids 1, 2 and 4 in use the result is 3: gaps are filled before higher ids are taken.
    for (std::uint16_t id = 1; id <= kMaxMacros; ++id) {
        if (FindMacro(macros, id) == nullptr) return id;
    }
    return 0;
}

// Puts `macros` in the configuration (the keys of every profile follow their macros), keeps the
// working archive, and writes the macros with the active profile's key map, or with all three;
// the exit code, after saying what did not go as asked.
int WriteMacros(CliEnvironment& environment, const MacroList& macros, bool allProfiles,
                const char* operation) {
    // The store must hold the new list before the next two steps, because both the archive and the
    // writer take the configuration from it. Both callers already hold ConfigLock here.
    ReplaceMacroList(environment.store, environment.view, environment.language,
                     environment.link.DevGetActiveProfile(), macros);
    // The working archive exists only once the program has met the keyboard, and every
    // connection rewrites it from the keyboard: the keyboard write is what counts.
    static_cast<void>(SaveWorkingArchive(WorkingArchivePath(environment.files.DataFolder()),
                                         environment.store.Config()));
    KeyMapWriter writer{environment.store,  environment.link,
                        environment.prompt, environment.language,
                        environment.files.DataFolder(), operation};
    // The result can be dropped because the outcome is read from the writer's report and
    // namesDropped just below.
    static_cast<void>(writer.CommitConfig(allProfiles));
    return environment.ReportWrite(writer.report, writer.namesDropped);
}

int Import(CliEnvironment& environment, std::string_view file, std::optional<int> replace) {
    MacroTextError error;
    std::optional<MacroRecord> imported =
        ReadMacroTextFile(std::string(file), environment.language, error);
    if (!imported) {
        const std::string where = error.line > 0 ? " line " + std::to_string(error.line) : "";
        std::fprintf(stderr, "tarnixctl: %.*s%s: %s\n", static_cast<int>(file.size()), file.data(),
                     where.c_str(), error.reason.c_str());
        return kExitFailed;
    }
    if (const int failed = environment.Connect(true)) return failed;
    if (!environment.LoadConfiguration()) return kExitFailed;
    std::lock_guard lock(environment.store.ConfigLock());
    // A copy, so that the early returns below leave the store as it was.
    MacroList macros = environment.store.Config().macros;
    if (replace) {
        auto it = std::find_if(macros.begin(), macros.end(),
                               [&](const MacroRecord& m) { return m.id == *replace; });
        if (it == macros.end())
            return UsageError("the keyboard has no macro " + std::to_string(*replace), kUsage);
        // The parsed macro has id 0 and takes over the old id. It also takes the old place in the
        // list, so keys that play macros by position still reach it.
        imported->id = it->id;
        *it = *imported;
    } else {
        imported->id = FreeId(macros);
        if (imported->id == 0) return UsageError("the keyboard already holds 100 macros", kUsage);
        macros.push_back(*imported);
    }
    // Replacing in place or appending moves no other macro, so the key maps of the other profiles
    // need not be written.
    const int written = WriteMacros(environment, macros, false, "tarnixctl macro import");
    if (written == kExitOk) std::printf("%d\n", imported->id);
    return written;
}

// Deletes macro `id`: keys of any profile that play it return to their default, and since keys
// play macros by position, all three key maps are written with the macros.
int Delete(CliEnvironment& environment, std::string_view idWord) {
    const std::optional<int> id = NumberIn(idWord, 1, kMaxMacros);
    if (const int failed = environment.Connect(true)) return failed;
    if (!environment.LoadConfiguration()) return kExitFailed;
    std::lock_guard lock(environment.store.ConfigLock());
    MacroList macros = environment.store.Config().macros;
    // An empty `id` matches nothing, so a word that is no valid number is reported like an unused
    // id.
    const auto gone = std::find_if(macros.begin(), macros.end(),
                                   [&](const MacroRecord& m) { return id && m.id == *id; });
    if (gone == macros.end())
        return UsageError("the keyboard has no macro '" + std::string(idWord) + "'", kUsage);
    // Erasing moves each later macro one place down: in a list of A, B, C, deleting B takes C from
    // position 2 to 1. Keys in the other profiles may refer to C as well, hence the true passed
    // below.
    macros.erase(gone);
    return WriteMacros(environment, macros, true, "tarnixctl macro delete");
}

}  // namespace

int MacroCommand(CliEnvironment& environment, Arguments arguments) {
    const std::string_view action = arguments.empty() ? "" : arguments[0];
    if (action == "import") {
        if (arguments.size() == 2) return Import(environment, arguments[1], std::nullopt);
        // A bad replacement id fails this test and gets the usage error, before the file is
        // opened.
        if (arguments.size() == 4 && arguments[2] == "--replace" &&
            NumberIn(arguments[3], 1, kMaxMacros)) {
            return Import(environment, arguments[1], NumberIn(arguments[3], 1, kMaxMacros));
        }
        return UsageError("import takes a file and perhaps --replace ID", kUsage);
    }
    if (action == "delete") {
        if (arguments.size() == 2) return Delete(environment, arguments[1]);
        return UsageError("delete takes one macro id", kUsage);
    }
    // Name and argument count are tested together, so past this point only a complete list or
    // export remains and arguments[1] and arguments[2] exist for Export.
    if (!(action == "list" && arguments.size() == 1) &&
        !(action == "export" && arguments.size() == 3)) {
        return UsageError("unknown or incomplete macro command", kUsage);
    }
    if (const int failed = environment.Connect()) return failed;
    if (!environment.LoadConfiguration()) return kExitFailed;
    std::lock_guard lock(environment.store.ConfigLock());
    // A reference into the store, good only while the lock above is held, which is until the
    // action has returned.
    const MacroList& macros = environment.store.Config().macros;
    return action == "list" ? List(macros) : Export(macros, arguments[1], arguments[2]);
}

}  // namespace tarnix
