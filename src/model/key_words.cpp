/*
 * Turns typed words into numbers and KeyCodes, and gives keys their printable names from the key
 * table's slots. KeyNamed tries names first, in slot order, then falls back to KeyCodeNumber,
 * which parses through NumberIn. LeadingNumber stands apart: it accepts trailing text, which
 * NumberIn rejects.
 */
#include "model/key_words.h"

#include <algorithm>
#include <charconv>

#include "model/key_table.h"
#include "platform/ini_document.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

constexpr std::string_view kKeyboardPrefix = "IDS_KEYBOARD_";
constexpr KeyCode kF13 = 100;  // a key without a name of its own

}  // namespace

std::optional<int> NumberIn(std::string_view word, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars skips no blanks, takes no '+' and stops at the first other character, so
    // comparing the end rejects "12x"; a value too large for int arrives as an error.
    if (word.empty() || error != std::errc{} || end != word.data() + word.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

long long LeadingNumber(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) return 0;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') ++at;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Clamping after each digit keeps value * 10 + 9 far below the long long limit, however
        // long the text is.
        value = std::min(value * 10 + (text[at] - '0'), kLeadingNumberLimit);
    }
    return negative ? -value : value;
}

std::string KeyCodeName(KeyCode key) {
    const std::string_view languageKey = KeySlotOf(key).languageKey;
    if (languageKey.empty()) return std::to_string(key);
    if (languageKey.starts_with(kKeyboardPrefix)) {
        return std::string(languageKey.substr(kKeyboardPrefix.size()));
    }
    return std::string(languageKey);
}

std::optional<KeyCode> KeyNamed(std::string_view word, const TextLookup& texts) {
    for (int slot = 1; slot < kKeySlotCount; ++slot) {
        const KeyCode key = KeyCodeOfIndex(slot);
        const std::string_view languageKey = KeySlotAt(slot).languageKey;
        if (languageKey.empty()) continue;
        if (EqualsIgnoringCase(KeyCodeName(key), word) || EqualsIgnoringCase(languageKey, word) ||
            EqualsIgnoringCase(texts.Text(languageKey), word)) {
            return key;
        }
    }
    // Reached only when no name matched: "5" gives the digit key 5 (KeyCode 6), whose name it is,
    // not KeyCode 5.
    if (const std::optional<KeyCode> key = KeyCodeNumber(word)) {
        if (!KeySlotOf(*key).languageKey.empty() || *key == kF13) return key;
    }
    return std::nullopt;
}

std::optional<KeyCode> KeyCodeNumber(std::string_view word) {
    const std::optional<int> code = NumberIn(word, 1, 0x17F);
    // 0x80-0xFF would stand for the slots of 0x100-0x17F: they are no KeyCodes.
    if (!code || (*code >= 0x80 && *code < 0x100)) return std::nullopt;
    return static_cast<KeyCode>(*code);
}

}  // namespace tarnix
