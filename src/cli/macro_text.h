// Macros as text for people: a "name =" and a "cycles =" line, then one step per line,
// "press KEY DELAY" or "release KEY DELAY" (the pause in ms after the step); "#" starts a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/macro.h"

namespace tarnix {

class TextLookup;

std::string FormatMacroText(const MacroRecord& macro);

struct MacroTextError {
    int line = 0;
    std::string reason;
};

// The macro the text describes (id 0, new flag 0), or the first line that is wrong and why.
std::optional<MacroRecord> ParseMacroText(std::string_view text, const TextLookup& texts,
                                          MacroTextError& error);

}  // namespace tarnix
