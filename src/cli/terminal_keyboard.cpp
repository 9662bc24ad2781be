/*
 * Turns a preview frame into one string of terminal escape codes, going through the grid row by
 * row and looking up each cell's key in the frame.
 */
#include "cli/terminal_keyboard.h"

#include <cstdio>

namespace tarnix {
namespace {

constexpr Rgb kOffKey{48, 48, 48};

// The result is empty both for a key whose outline is off and for one the frame doesn't list;
// DrawKeyboard paints both grey.
std::optional<Rgb> OutlineOf(const PreviewFrame& frame, int controlId) {
    for (const PreviewKey& key : frame.keys) {
        if (key.controlId == controlId) return key.outline;
    }
    return std::nullopt;
}

void AppendBackground(std::string& line, Rgb colour) {
    // The longest sequence, with 255 three times, takes 19 characters and a NUL.
    char escape[32];
    std::snprintf(escape, sizeof escape, "\x1b[48;2;%u;%u;%um", colour.red, colour.green,
                  colour.blue);
    line += escape;
}

}  // namespace

std::string DrawKeyboard(const PreviewFrame& frame, std::string_view title) {
    std::string text(title);
    text += "\x1b[K\n";
    const KeyGrid& grid = PreviewKeyGrid();
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            const int id = grid[c][r];
            if (id == kNoGridKey) {
                text += "\x1b[0m   ";
                continue;
            }
            AppendBackground(text, OutlineOf(frame, id).value_or(kOffKey));
            text += "  ";
            // A wide key runs on through the gap into its next cell.
            const bool wide = c + 1 < kGridColumns && grid[c + 1][r] == id;
            // Without the reset, a two-cell key is coloured across 2 + 1 + 2 columns.
            if (!wide) text += "\x1b[0m";
            text += " ";
        }
        text += "\x1b[0m\x1b[K\n";
    }
    return text;
}

}  // namespace tarnix
