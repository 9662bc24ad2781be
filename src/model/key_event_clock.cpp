/*
 * Turns event stamps into steady-clock times by adding an offset remembered between calls.
 */
#include "model/key_event_clock.h"

#include <limits>

namespace tarnix {

std::chrono::milliseconds KeyEventClock::Tick(std::uint64_t eventMs,
                                              std::chrono::milliseconds now) {
    // Half the signed range bounds the stamp, so the cast below cannot overflow.
    constexpr auto kLargestStamp =
        static_cast<std::uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max() / 2);
    if (eventMs == 0 || eventMs > kLargestStamp) {
        offset_.reset();
        return now;
    }
    const std::chrono::milliseconds stamp(static_cast<std::chrono::milliseconds::rep>(eventMs));
    // Stamp 1000 arriving at 5000 sets offset 4000; stamp 1100 arriving at 5300 then yields 5100.
    if (!offset_ || eventMs < lastEventMs_ || stamp + *offset_ > now) offset_ = now - stamp;
    lastEventMs_ = eventMs;
    return stamp + *offset_;
}

}  // namespace tarnix
