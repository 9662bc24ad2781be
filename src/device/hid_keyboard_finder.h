// The keyboard among the hidraw nodes: its command interface is opened as the link's
// CommandDevice, and its presence is checked on the stored node.
#pragma once

#include "device/keyboard_finder.h"

namespace tarnix {

class HidKeyboardFinder final : public KeyboardFinder {
  public:
    [[nodiscard]] bool Wake(DeviceLink& link) override;
    [[nodiscard]] Search Find(DeviceLink& link) override;
    [[nodiscard]] bool StillPresent(DeviceLink& link) override;
};

}  // namespace tarnix
