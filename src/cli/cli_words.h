// Reading the words people type on the command line: numbers in a range and key names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/key_code.h"

namespace tarnix {

class TextLookup;

// A decimal number from `low` to `high`, nothing for anything else.
std::optional<int> NumberIn(std::string_view word, int low, int high);

// A key's name for people: its text key without "IDS_KEYBOARD_" (A, LSHIFT, S_7), the text
// key itself (MEDIA_MUTE_8), or the code as a number for a key without one.
std::string KeyCodeName(KeyCode key);
// The key a word names: a code name, a text key, the key's name in the current language, or
// its code; case does not matter.
std::optional<KeyCode> KeyNamed(std::string_view word, const TextLookup& texts);

}  // namespace tarnix
