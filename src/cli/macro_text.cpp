/*
 * Turns a macro into text that people can edit, and such text back into a macro. FormatMacroText
 * writes the settings and then the steps; ParseMacroText reads line by line into one MacroRecord
 * and stops at the first line it cannot accept. The two have to be changed together, or an
 * exported macro could no longer be imported. The parser lets settings and steps come in any
 * order, and a repeated setting replaces the earlier one.
 */
#include "cli/macro_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/cli_words.h"
#include "platform/ini_document.h"
#include "platform/text_encoding.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

// In milliseconds, inclusive. The error text in ParseMacroText spells out the same number.
constexpr int kMaxDelay = 40000;

// Splits at runs of spaces and tabs, so "press  A 50" gives three words. They are views into
// `line` and must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace

std::string FormatMacroText(const MacroRecord& macro) {
    std::string text = "name = " + Utf16ToUtf8(macro.Name()) +
                       "\ncycles = " + std::to_string(macro.cycleCount) + "\n";
    for (const MacroAction& action : macro.Actions()) {
        // Direction 0 is a press and any other value is written as a release.
        text += (action.direction == 0 ? "press " : "release ") + KeyCodeName(action.keyCode) +
                " " + std::to_string(action.delay) + "\n";
    }
    return text;
}

std::optional<MacroRecord> ParseMacroText(std::string_view text, const TextLookup& texts,
                                          MacroTextError& error) {
    MacroRecord macro;
    // Stands when the text has no "cycles =" line.
    macro.cycleCount = 1;
    const auto fail = [&](int line, std::string reason) {
        error = {line, std::move(reason)};
        return std::nullopt;
    };
    int lineNumber = 0;
    // With <= an empty text still counts as one line, and a text ending in a newline gets a last
    // empty one. Setting `at` to end + 1 takes it past the size after the final line, which ends
    // the loop.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        line = TrimBlanks(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            const std::string_view field = TrimBlanks(line.substr(0, equals));
            const std::string_view value = TrimBlanks(line.substr(equals + 1));
            if (field == "name") {
                // The length is counted in UTF-16 units, so a character outside the basic plane
                // counts twice.
                const std::u16string name = Utf8ToUtf16(SanitizeUtf8(value));
                if (name.empty() || name.size() >= kMacroNameUnits)
                    return fail(lineNumber, "a name has 1 to 249 characters");
                macro.SetName(name);
            } else if (field == "cycles") {
                const std::optional<int> cycles = NumberIn(value, 1, 255);
                if (!cycles) return fail(lineNumber, "cycles takes 1 to 255");
                macro.cycleCount = static_cast<std::uint8_t>(*cycles);
            } else {
                return fail(lineNumber,
                            "unknown setting '" + std::string(field) + "' (name, cycles)");
            }
            continue;
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.size() != 3 || (words[0] != "press" && words[0] != "release")) {
            return fail(lineNumber, "a step is 'press KEY DELAY' or 'release KEY DELAY'");
        }
        const std::optional<KeyCode> key = KeyNamed(words[1], texts);
        if (!key) return fail(lineNumber, "'" + std::string(words[1]) + "' is not a key");
        const std::optional<int> delay = NumberIn(words[2], 0, kMaxDelay);
        if (!delay) return fail(lineNumber, "a delay is 0 to 40000 ms");
        // Tested before the store below, since actionCount is the index of the next free element.
        if (macro.actionCount >= kMaxMacroActions)
            return fail(lineNumber, "a macro has at most 4000 steps");
        macro.actions[macro.actionCount++] = {
            static_cast<std::uint32_t>(*delay), *key,
            static_cast<std::uint16_t>(words[0] == "press" ? 0 : 1)};
    }
    // Known only at the end of the text, so the error carries the number of the last line.
    if (macro.Name().empty()) return fail(lineNumber, "the 'name =' line is missing");
    return macro;
}

}  // namespace tarnix
