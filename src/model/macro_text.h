// Macros as text for people, shared by tarnixctl and the macro editor's import and export:
//
//   name = Combo          everything after "=" is the name (at most 249 characters)
//   cycles = 2            1 to 255; 1 when the line is missing
//   press LSHIFT 0        one step a line: press or release, a key, the pause in ms after it
//   release LSHIFT 50     (0 to 40950, in steps of 10 ms)
//
// "#" starts a comment on every line but the name line. The text is UTF-8, or UTF-8 or UTF-16
// with a byte-order mark; line ends are LF or CR LF. A text is either a whole valid macro or
// refused with the first wrong line and why. What the keyboard cannot keep as written is refused,
// never cut or rounded: more than 4000 steps, a longer name (a character beyond U+FFFF counts as
// two), a pause between two 10 ms steps. So an imported macro is always the one the file
// describes, and what the keyboard holds comes back from it unchanged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/macro.h"

namespace tarnix {

class TextLookup;

// Longer texts are refused unread: 4000 steps take far less.
inline constexpr std::size_t kMaxMacroTextBytes = 1024 * 1024;

std::string FormatMacroText(const MacroRecord& macro);

struct MacroTextError {
    int line = 0;  // 1-based; 0 when the text or file as a whole is refused
    std::string reason;
};

// The macro the text describes (id 0, new flag 0, play mode 0), or nothing and the error.
// Control characters in the name are dropped and blanks around it removed before its length is
// checked.
std::optional<MacroRecord> ParseMacroText(std::string_view text, const TextLookup& texts,
                                          MacroTextError& error);

// The same for a file: a missing or unreadable file, or one larger than kMaxMacroTextBytes, is
// refused before anything is parsed (devices and pipes count as unreadable).
std::optional<MacroRecord> ReadMacroTextFile(const std::string& path, const TextLookup& texts,
                                             MacroTextError& error);

// Writes the macro's text so that an existing file is never left half written.
[[nodiscard]] bool WriteMacroTextFile(const std::string& path, const MacroRecord& macro);

}  // namespace tarnix
