// How the connection monitor finds the keyboard and tells whether it is still there. The real one
// looks through the hidraw nodes (HidKeyboardFinder); tests put a keyboard in their own process
// behind the same calls, so the monitor runs unchanged over it.
#pragma once

#include "device/device_link.h"

namespace tarnix {

class KeyboardFinder {
  public:
    virtual ~KeyboardFinder() = default;
    enum class Search { Found, NotFound, Failed };
    // Looks once for the keyboard and wakes it (reads its status block), then lets it go again;
    // false when the bus cannot be looked at at all, and the monitor ends.
    [[nodiscard]] virtual bool Wake(DeviceLink& link) = 0;
    // Looks for the keyboard and opens it on `link`, recording its arrival in the link's state
    // (present, variant). Failed: the bus cannot be looked at, and the monitor ends.
    [[nodiscard]] virtual Search Find(DeviceLink& link) = 0;
    // Whether the keyboard found last is still the same one on the bus (a quick re-plug between two
    // checks counts as gone).
    [[nodiscard]] virtual bool StillPresent(DeviceLink& link) = 0;
};

}  // namespace tarnix
