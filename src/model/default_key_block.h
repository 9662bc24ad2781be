// The default key block the program assumes until the keyboard's own has been read: every key
// of the keyboard picture at its key position with its own function, and the G-keys at the
// positions the factory keyboard gives them.
#pragma once

#include "device/device_state.h"

namespace tarnix {

KeyBlock BuiltInDefaultKeyBlock();

}  // namespace tarnix
