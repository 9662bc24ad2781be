// The main window's keyboard picture as data: the 106 key buttons in their fixed order, each
// with its control id, KeyCode and key position (its place in the keyboard's key entries and
// per-key colour entries), and the G-key and Fn buttons. The order is the order in which every
// walk over the keys runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/key_code.h"

namespace tarnix {

struct KeyButton {
    int controlId;
    KeyCode keyCode;
    int keyPosition;
};

inline constexpr int kKeyButtonCount = 106;
inline constexpr int kGKeyButtonCount = 9;
inline constexpr int kFnControlId = 1174;
inline constexpr int kFnKeyPosition = 110;
inline constexpr int kGKeyKeyPosition = 125;  // the nine G-keys share it for per-key colours

const std::array<KeyButton, kKeyButtonCount>& KeyButtonTable();

// The record index of a key button's key within a layer (KeyIndexOf of its KeyCode).
inline int RecordIndexOf(const KeyButton& button) {
    return KeyIndexOf(button.keyCode);
}
// "KEY_%03X" of the record index.
std::string LayoutKeyOf(const KeyButton& button);

// G-key n (1-9): control ids 1000-1004 and 1140-1143, record index 256 + n - 1, layout key
// "FUNC_G%d".
int GKeyControlId(int n);
std::string GKeyLayoutKey(int n);

// The row of a control id among the key buttons, or nothing.
std::optional<int> KeyButtonRowOf(int controlId);

}  // namespace tarnix
