// A control's rectangle as a skin's layout file gives it: "left,top,width,height" in the
// window's client pixels, read from one section and key. A missing or malformed value gives
// the default 1,1,1,1, which also marks a skin button as hidden and disabled.
#pragma once

#include <string_view>

#include "platform/ini_file.h"

namespace tarnix {

struct SkinRect {
    int left = 1;
    int top = 1;
    int width = 1;
    int height = 1;
    bool operator==(const SkinRect&) const = default;
    // A skin hides a button by leaving its key out, which puts it at 1,1.
    bool IsHidden() const { return left == 1 && top == 1; }
};

// Parses "%d,%d,%d,%d"; text after the fourth number is ignored. Fewer than four numbers, or
// numbers beyond the size of any screen, give the default rectangle. Pure: no I/O.
SkinRect ParseSkinRect(std::string_view value);

// The rectangle of `key` in `section` of a layout file (the default when absent).
SkinRect ReadSkinRect(const CIniFile& layout, std::string_view section, std::string_view key);

}  // namespace tarnix
