// A preview frame drawn in a terminal: the key grid, one small block in 24-bit colour per key.
#pragma once

#include <string>

#include "lighting/lighting_preview.h"

namespace tarnix {

// Lines the drawing takes, title included.
inline constexpr int kTerminalKeyboardLines = kGridRows + 1;

// The title line and the six rows of keys, each line ending in a newline and with the colours
// reset at its end. Keys with their outline off are dark grey.
std::string DrawKeyboard(const PreviewFrame& frame, std::string_view title);

}  // namespace tarnix
