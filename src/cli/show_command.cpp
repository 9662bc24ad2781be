/*
 * Prints a keyboard configuration as text or JSON, taken from an archive file by ShowCommand or
 * from the connected keyboard by KeysCommand. Both forms go through one JSON document: Describe
 * builds it and PrintText reads it back. PrintText depends on the field names and value types that
 * Describe writes, so the two must be changed together. KeysCommand cuts the document down to the
 * key maps, and to one profile if asked, before printing.
 */
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "model/archive_file.h"
#include "model/key_conversions.h"
#include "model/key_words.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage = "usage: tarnixctl show FILE [--json]\n";
// Indexed by the type of a KeyAssignment, so the order must follow the Assign values. Describe
// shows a type past the end as "unknown".
constexpr const char* kTypeNames[] = {"default",    "disabled", "key",   "launch",  "macro",
                                      "stop-macro", "text",     "media", "function"};

// The type decides what `value` means. Only launch and text assignments use the slot, and types
// without a case here, such as disabled, give an empty string.
std::string ValueText(const TextLookup& texts, const KeyAssignment& record, const TextSlot& slot) {
    switch (record.type) {
        case AssignKey:
            return KeyNameOf(texts, static_cast<KeyCode>(record.value));
        case AssignMacro:
            return std::to_string(record.value);
        case AssignMedia:
            // The value comes from a file or the keyboard, so it is checked before it indexes the
            // table.
            return record.value < kMediaKeyCount
                       ? KeyNameOf(texts, MediaKeyTable()[record.value].keyCode)
                       : "?";
        case AssignFunction:
            // The descriptions are numbered from 1, so value 0 takes FUNC_KEY_DESC1.
            return std::to_string(record.value) + " " +
                   texts.Text("FUNC_KEY_DESC" + std::to_string(record.value + 1));
        case AssignLaunch:
        case AssignText:
            return Utf16ToUtf8(slot.text);
        default:
            return {};
    }
}

// The document holds its own copies of everything, so a caller that locked the configuration may
// unlock it once this returns.
nlohmann::json Describe(const KeyboardConfig& config, const TextLookup& texts) {
    nlohmann::json document = {{"profiles", nlohmann::json::array()},
                               {"macros", nlohmann::json::array()}};
    for (int profile = 0; profile < 3; ++profile) {
        nlohmann::json keys = nlohmann::json::array();
        for (int index = 0; index < 256 + kGKeyCount; ++index) {
            // The profiles lie one after another, kLayerRecordCount records apart: index 4 of the
            // second profile is record kLayerRecordCount + 4. The same number selects the
            // assignment and its text.
            const std::size_t record =
                static_cast<std::size_t>(profile * kLayerRecordCount + index);
            const KeyAssignment& assignment = config.Table()[record];
            // Leaving these out is what lets PrintText take an empty list to mean that all keys
            // are default.
            if (assignment.type == AssignDefault) continue;
            keys.push_back(
                {{"key", RecordKeyNameOf(texts, index)},
                 {"index", index},
                 {"type", assignment.type < std::size(kTypeNames) ? kTypeNames[assignment.type]
                                                                  : "unknown"},
                 {"value", ValueText(texts, assignment, config.texts[record])}});
        }
        // Profile N ends up at position N - 1, which KeysCommand relies on when it picks one.
        document["profiles"].push_back({{"profile", profile + 1}, {"keys", keys}});
    }
    for (const MacroRecord& macro : config.macros) {
        nlohmann::json steps = nlohmann::json::array();
        for (const MacroAction& action : macro.Actions()) {
            // Same order as in a macro text file: press or release, key, delay.
            steps.push_back((action.direction == 0 ? "press " : "release ") +
                            KeyNameOf(texts, action.keyCode) + " " + std::to_string(action.delay));
        }
        document["macros"].push_back({{"id", macro.id},
                                      {"name", Utf16ToUtf8(macro.Name())},
                                      {"cycles", macro.cycleCount},
                                      {"playMode", macro.playMode},
                                      {"steps", steps}});
    }
    return document;
}

void PrintText(const nlohmann::json& document) {
    for (const auto& profile : document["profiles"]) {
        std::printf("Profile %d:%s\n", profile["profile"].get<int>(),
                    profile["keys"].empty() ? " all keys default" : "");
        for (const auto& key : profile["keys"]) {
            std::printf("  %-14s %-10s %s\n", key["key"].get<std::string>().c_str(),
                        key["type"].get<std::string>().c_str(),
                        EscapeControls(key["value"].get<std::string>()).c_str());
        }
    }
    for (const auto& macro : document["macros"]) {
        std::printf(
            "Macro %d \"%s\" (cycles %d, play mode %d), %zu steps\n", macro["id"].get<int>(),
            EscapeControls(macro["name"].get<std::string>()).c_str(), macro["cycles"].get<int>(),
            macro["playMode"].get<int>(), macro["steps"].size());
        for (const auto& step : macro["steps"])
            std::printf("  %s\n", step.get<std::string>().c_str());
    }
}

}  // namespace

int ShowCommand(CliEnvironment& environment, Arguments arguments) {
    std::optional<std::string_view> file;
    bool json = false;
    // The file and --json may come in either order. A second file name, or any other word that
    // starts with "-", is refused.
    for (std::string_view argument : arguments) {
        if (argument == "--json") {
            json = true;
        } else if (!file && !argument.starts_with("-")) {
            file = argument;
        } else {
            return UsageError("unexpected '" + std::string(argument) + "'", kUsage);
        }
    }
    if (!file) return UsageError("show takes one file name", kUsage);
    // Needs no keyboard: only the file and the language texts are used.
    std::unique_ptr<KeyboardConfig> config = LoadArchive(std::string(*file));
    if (!config) {
        std::fprintf(stderr, "tarnixctl: %.*s cannot be read as an archive\n",
                     static_cast<int>(file->size()), file->data());
        return kExitFailed;
    }
    const nlohmann::json document = Describe(*config, environment.language);
    if (json) {
        std::printf("%s\n", document.dump(2).c_str());
    } else {
        PrintText(document);
    }
    return kExitOk;
}

int KeysCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl keys [--profile 1-3] [--json]\n";
    std::optional<int> profile;
    bool json = false;
    // --profile takes the next word by advancing `i` inside its condition; the test of i + 1 comes
    // first, so the index never runs past the end.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--json") {
            json = true;
        } else if (arguments[i] != "--profile") {
            return UsageError("unexpected '" + std::string(arguments[i]) + "'", kUsage);
        } else if (i + 1 >= arguments.size() || !(profile = NumberIn(arguments[++i], 1, 3))) {
            return UsageError("--profile takes 1, 2 or 3", kUsage);
        }
    }
    if (const int failed = environment.Connect()) return failed;
    if (!environment.LoadConfiguration()) return kExitFailed;
    nlohmann::json document;
    {
        // The lock covers only the reading of the store; printing works on the finished document.
        std::lock_guard lock(environment.store.ConfigLock());
        document = Describe(environment.store.Config(), environment.language);
    }
    // The key maps only: the macros have their own command.
    document["macros"] = nlohmann::json::array();
    if (profile) {
        // Copied out first, because the next line replaces the array it comes from.
        const nlohmann::json one = document["profiles"][static_cast<std::size_t>(*profile - 1)];
        document["profiles"] = nlohmann::json::array({one});
    }
    if (json) {
        // Dropped only for JSON. PrintText reads "macros" from a const document, where the key has
        // to exist, so the text form keeps the empty array.
        document.erase("macros");
        std::printf("%s\n", document.dump(2).c_str());
    } else {
        PrintText(document);
    }
    return kExitOk;
}

}  // namespace tarnix
