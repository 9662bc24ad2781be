#include "model/macro_text.h"

#include <algorithm>

#include "model/key_words.h"
#include "platform/file_io.h"
#include "platform/ini_document.h"
#include "platform/text_encoding.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

constexpr std::size_t kMaxNameUnits = kMacroNameUnits - 1;
constexpr std::size_t kShownWordUnits = 40;  // how much of a wrong word an error repeats

bool IsControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

std::u16string_view TrimSpaces(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

// A name as the macro list shows it: without control characters or blanks around it.
std::u16string CleanName(std::u16string_view name) {
    std::u16string visible;
    std::copy_if(name.begin(), name.end(), std::back_inserter(visible),
                 [](char16_t unit) { return !IsControl(unit); });
    return std::u16string(TrimSpaces(visible));
}

// A word from the text as an error message may repeat it: control characters shown as '?' and
// long words cut, so a binary file cannot write to the terminal.
std::string Shown(std::string_view word) {
    std::u16string units = Utf8ToUtf16(word);
    const bool cut = units.size() > kShownWordUnits;
    if (cut) units.resize(kShownWordUnits);
    std::replace_if(units.begin(), units.end(), IsControl, u'?');
    return "'" + Utf16ToUtf8(units) + (cut ? "...'" : "'");
}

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

// A key by name, or by its number even when the key tables do not name it, so that every key
// a recording can hold comes back from an exported text.
std::optional<KeyCode> StepKey(std::string_view word, const TextLookup& texts) {
    if (const std::optional<KeyCode> named = KeyNamed(word, texts)) return named;
    return KeyCodeNumber(word);
}

// The value of a "name =" line: the rest of the line, comment marks included.
std::optional<std::string_view> NameLineValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || TrimBlanks(line.substr(0, equals)) != "name") {
        return std::nullopt;
    }
    return TrimBlanks(line.substr(equals + 1));
}

}  // namespace

std::string FormatMacroText(const MacroRecord& macro) {
    std::string text = "name = " + Utf16ToUtf8(CleanName(macro.Name())) +
                       "\ncycles = " + std::to_string(macro.cycleCount) + "\n";
    for (const MacroAction& action : macro.Actions()) {
        // The pause the keyboard plays (it keeps 10 ms steps in 12 bits), so that a recorded
        // pause of 137 ms is written as the 130 it becomes, and the text reads back unchanged.
        const std::uint32_t played = (action.delay / kMacroDelayUnitMs & 0x0FFF) * kMacroDelayUnitMs;
        text += (action.direction == 0 ? "press " : "release ") + KeyCodeName(action.keyCode) +
                " " + std::to_string(played) + "\n";
    }
    return text;
}

std::optional<MacroRecord> ParseMacroText(std::string_view bytes, const TextLookup& texts,
                                          MacroTextError& error) {
    const auto fail = [&](int line, std::string reason) {
        error = {line, std::move(reason)};
        return std::nullopt;
    };
    if (bytes.size() > kMaxMacroTextBytes)
        return fail(0, "a macro text has at most 1 MiB; this is not one");
    const std::string text = DecodeText(bytes, DetectTextEncoding(bytes));
    if (text.find('\0') != std::string::npos)
        return fail(0, "this is not a macro text: it holds NUL bytes");

    MacroRecord macro;
    macro.cycleCount = 1;
    int lineNumber = 0;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (const std::optional<std::string_view> name = NameLineValue(line)) {
            const std::u16string clean = CleanName(Utf8ToUtf16(*name));
            if (clean.empty()) return fail(lineNumber, "the name is empty");
            // The keyboard keeps 249 UTF-16 units: a longer name would come back cut.
            if (clean.size() > kMaxNameUnits) {
                return fail(lineNumber,
                            "the keyboard keeps names of at most 249 characters (one beyond "
                            "U+FFFF counts as two); this one has " +
                                std::to_string(clean.size()));
            }
            macro.SetName(clean);
            continue;
        }
        line = TrimBlanks(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            const std::string_view field = TrimBlanks(line.substr(0, equals));
            const std::string_view value = TrimBlanks(line.substr(equals + 1));
            if (field != "cycles")
                return fail(lineNumber, "unknown setting " + Shown(field) + " (name, cycles)");
            const std::optional<int> cycles = NumberIn(value, 1, 255);
            if (!cycles) return fail(lineNumber, "cycles takes 1 to 255");
            macro.cycleCount = static_cast<std::uint8_t>(*cycles);
            continue;
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.size() != 3 || (words[0] != "press" && words[0] != "release")) {
            return fail(lineNumber, "a step is 'press KEY DELAY' or 'release KEY DELAY'");
        }
        const std::optional<KeyCode> key = StepKey(words[1], texts);
        if (!key) return fail(lineNumber, Shown(words[1]) + " is not a key");
        const std::optional<int> delay = NumberIn(words[2], 0, static_cast<int>(kMaxMacroDelayMs));
        if (!delay) return fail(lineNumber, "a pause is 0 to 40950 ms");
        // The keyboard would round the pause down to its 10 ms steps.
        if (const int kept = *delay - *delay % static_cast<int>(kMacroDelayUnitMs);
            kept != *delay) {
            return fail(lineNumber,
                        "the keyboard keeps pauses in steps of 10 ms: " + std::to_string(*delay) +
                            " would become " + std::to_string(kept));
        }
        if (macro.actionCount >= kMaxMacroActions)
            return fail(lineNumber, "a macro has at most 4000 steps");
        macro.actions[macro.actionCount++] = {
            static_cast<std::uint32_t>(*delay), *key,
            static_cast<std::uint16_t>(words[0] == "press" ? 0 : 1)};
    }
    if (macro.Name().empty()) return fail(lineNumber, "the 'name =' line is missing");
    return macro;
}

std::optional<MacroRecord> ReadMacroTextFile(const std::string& path, const TextLookup& texts,
                                             MacroTextError& error) {
    const FileRead file = ReadFileBounded(path, kMaxMacroTextBytes);
    switch (file.status) {
        case FileRead::Status::Ok:
            return ParseMacroText(file.bytes, texts, error);
        case FileRead::Status::Missing:
            error = {0, "no such file"};
            break;
        case FileRead::Status::Unreadable:
            error = {0, "cannot be read as a file"};
            break;
        case FileRead::Status::TooLarge:
            error = {0, "larger than 1 MiB: not a macro text"};
            break;
    }
    return std::nullopt;
}

bool WriteMacroTextFile(const std::string& path, const MacroRecord& macro) {
    return WriteFileAtomically(path, FormatMacroText(macro));
}

}  // namespace tarnix
