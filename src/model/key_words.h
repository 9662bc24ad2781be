// The words people write for numbers and keys, on the command line, in macro texts and in the
// editors' boxes: numbers and key names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/key_code.h"

namespace tarnix {

class TextLookup;

// A decimal number from `low` to `high`, nothing for anything else.
std::optional<int> NumberIn(std::string_view word, int low, int high);

// The number a box's text begins with, read as C's atoi reads it (leading blanks, a sign, then
// decimal digits up to the first other character), 0 when it begins with none. Any length of
// digits is safe: the result saturates at +-kLeadingNumberLimit.
inline constexpr long long kLeadingNumberLimit = 1'000'000'000'000;
long long LeadingNumber(std::string_view text);

// A key's name for people: its text key without "IDS_KEYBOARD_" (A, LSHIFT, S_7), the text
// key itself (MEDIA_MUTE_8), or the code as a number for a key without one.
std::string KeyCodeName(KeyCode key);
// The key a word names: a code name, a text key, the key's name in the current language, or
// its code; case does not matter.
std::optional<KeyCode> KeyNamed(std::string_view word, const TextLookup& texts);
// A number that is a KeyCode of an ordinary or E0 key (1-0x7F, 0x100-0x17F), named or not.
std::optional<KeyCode> KeyCodeNumber(std::string_view word);

}  // namespace tarnix
