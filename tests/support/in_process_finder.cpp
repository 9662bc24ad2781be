/*
 * Lets a connection monitor find, wake and recheck an in-process keyboard, using its plug-in
 * generation as identity.
 */
#include "support/in_process_finder.h"

#include <mutex>

#include "device/keyboard_arrival.h"

namespace tarnix::testing {

bool InProcessKeyboardFinder::Wake(DeviceLink& link) {
    if (keyboard_.PluggedGeneration()) {
        link.StateWriter().devicePresent = true;
        StatusBlock status{};
        // The reply is dropped: Wake returns true whether or not the keyboard is plugged in or
        // answers.
        static_cast<void>(link.DevReadStatus(status));
    }
    link.StateWriter().devicePresent = false;
    return true;
}

KeyboardFinder::Search InProcessKeyboardFinder::Find(DeviceLink& link) {
    found_ = keyboard_.PluggedGeneration();
    link.StateWriter().accessDenied = found_ && deny_;
    if (!found_ || deny_) return Search::NotFound;
    std::lock_guard lock(link.DeviceLock());
    RecordArrivedKeyboard(link.StateWriter(), keyboard_.ProductId());
    return Search::Found;
}

bool InProcessKeyboardFinder::StillPresent(DeviceLink&) {
    const std::optional<std::uint64_t> now = keyboard_.PluggedGeneration();
    // Leaving bumps the generation, so a keyboard found at 4 and re-plugged between calls reads 5
    // and counts as gone.
    return now && now == found_;
}

}  // namespace tarnix::testing
