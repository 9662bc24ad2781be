// The connection monitor's view of an in-process keyboard: it is "on the bus" while plugged, and a
// re-plug ("unplug" then "plug" through Control) makes it a new keyboard, as a new device node
// would. The DeviceLink handed to the finder is built over the same keyboard.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "device/keyboard_finder.h"
#include "support/in_process_keyboard.h"

namespace tarnix::testing {

class InProcessKeyboardFinder final : public KeyboardFinder {
  public:
    explicit InProcessKeyboardFinder(InProcessKeyboard& keyboard) : keyboard_(keyboard) {}

    [[nodiscard]] bool Wake(DeviceLink& link) override;
    [[nodiscard]] Search Find(DeviceLink& link) override;
    [[nodiscard]] bool StillPresent(DeviceLink& link) override;

    // While set, a plugged keyboard is seen but may not be opened, as a node without access
    // rights would be: Find records the denial and finds nothing.
    void DenyAccess(bool deny) { deny_ = deny; }

  private:
    std::atomic<bool> deny_{false};
    InProcessKeyboard& keyboard_;
    std::optional<std::uint64_t> found_;  // the plug-in that Find found last
};

}  // namespace tarnix::testing
