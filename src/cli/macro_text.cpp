#include "cli/macro_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "model/key_conversions.h"
#include "model/key_table.h"
#include "platform/ini_document.h"
#include "platform/text_encoding.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

constexpr std::string_view kKeyboardPrefix = "IDS_KEYBOARD_";
constexpr std::uint32_t kMaxDelay = 40000;

std::optional<long> Number(std::string_view word, long low, long high) {
    long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc{} || end != word.data() + word.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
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

}  // namespace

std::string MacroKeyName(KeyCode key) {
    const std::string_view languageKey = KeySlotOf(key).languageKey;
    if (languageKey.empty()) return std::to_string(key);
    if (languageKey.starts_with(kKeyboardPrefix))
        return std::string(languageKey.substr(kKeyboardPrefix.size()));
    return std::string(languageKey);
}

std::optional<KeyCode> MacroKeyNamed(std::string_view word, const TextLookup& texts) {
    for (int slot = 1; slot < kKeySlotCount; ++slot) {
        const KeyCode key = KeyCodeOfIndex(slot);
        const std::string_view languageKey = KeySlotAt(slot).languageKey;
        if (languageKey.empty()) continue;
        if (EqualsIgnoringCase(MacroKeyName(key), word) || EqualsIgnoringCase(languageKey, word) ||
            EqualsIgnoringCase(texts.Text(languageKey), word)) {
            return key;
        }
    }
    if (const std::optional<long> code = Number(word, 1, 0x1FF)) {
        if (!KeySlotOf(static_cast<KeyCode>(*code)).languageKey.empty() || *code == 100)
            return *code;
    }
    return std::nullopt;
}

std::string FormatMacroText(const MacroRecord& macro) {
    std::string text = "name = " + Utf16ToUtf8(macro.Name()) +
                       "\ncycles = " + std::to_string(macro.cycleCount) + "\n";
    for (const MacroAction& action : macro.Actions()) {
        text += (action.direction == 0 ? "press " : "release ") + MacroKeyName(action.keyCode) +
                " " + std::to_string(action.delay) + "\n";
    }
    return text;
}

std::optional<MacroRecord> ParseMacroText(std::string_view text, const TextLookup& texts,
                                          MacroTextError& error) {
    MacroRecord macro;
    macro.cycleCount = 1;
    const auto fail = [&](int line, std::string reason) {
        error = {line, std::move(reason)};
        return std::nullopt;
    };
    int lineNumber = 0;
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
                const std::u16string name = Utf8ToUtf16(SanitizeUtf8(value));
                if (name.empty() || name.size() >= kMacroNameUnits)
                    return fail(lineNumber, "a name has 1 to 249 characters");
                macro.SetName(name);
            } else if (field == "cycles") {
                const std::optional<long> cycles = Number(value, 1, 255);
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
        const std::optional<KeyCode> key = MacroKeyNamed(words[1], texts);
        if (!key) return fail(lineNumber, "'" + std::string(words[1]) + "' is not a key");
        const std::optional<long> delay = Number(words[2], 0, kMaxDelay);
        if (!delay) return fail(lineNumber, "a delay is 0 to 40000 ms");
        if (macro.actionCount >= kMaxMacroActions)
            return fail(lineNumber, "a macro has at most 4000 steps");
        macro.actions[macro.actionCount++] = {
            static_cast<std::uint32_t>(*delay), *key,
            static_cast<std::uint16_t>(words[0] == "press" ? 0 : 1)};
    }
    if (macro.Name().empty()) return fail(lineNumber, "the 'name =' line is missing");
    return macro;
}

}  // namespace tarnix
