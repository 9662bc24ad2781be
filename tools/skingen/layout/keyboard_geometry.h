// The keyboard picture of the main window, true to scale: one cell per key in key units
// (1 unit = one ordinary key), the G-key column at the left, the main block with ISO rows and
// the two extra keys beside the Shift keys, the navigation cluster and the numpad. The layout
// follows the key grid the lighting preview walks, so waves run across the picture as drawn.
#pragma once

#include <string>
#include <vector>

#include "layout/skin_layout.h"
#include "model/key_code.h"

namespace tarnix::skingen {

enum class CapKind { Key, GKey, Fn };

struct KeyCap {
    std::string layoutKey;  // "KEY_%03X", "FUNC_G%d" or "KEY_FN"
    CapKind kind = CapKind::Key;
    KeyCode keyCode = kNoKey;  // kNoKey for G-keys and Fn
    int keyPosition = 0;       // the key's place among the per-key colours
    int gKeyNumber = 0;        // 1-9 for G-keys
    Rect rect;                 // the whole cell; the cap is drawn inside it
};

struct KeyboardGeometry {
    int unit = 0;      // pixels per key unit
    Rect frame;        // the keyboard's case
    Rect functionRow;  // top row: Esc, F-keys, the three system keys
    Rect numpadTop;    // the free space above the numpad (lock indicators)
    std::vector<KeyCap> caps;
};

// The keyboard picture with its case at (left, top).
KeyboardGeometry MakeKeyboardGeometry(int left, int top);

}  // namespace tarnix::skingen
