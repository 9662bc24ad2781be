// The time of a recorded keystroke. The window system stamps each key event with its own clock
// (milliseconds from an origin of its own, 0 where it gives none), and events may reach the
// program late and in bursts: the pauses of a recording are the pauses between those stamps, so
// the stamps are mapped onto the steady clock the recording started on.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace tarnix {

class KeyEventClock {
  public:
    // The steady-clock time of an event stamped `eventMs` that arrives at `now`. The first
    // stamped event is taken to have happened when it arrived; later ones keep their distance
    // from it. An event without a stamp, a stamp that goes back, and one that would put the
    // event after its arrival (so the first one was late) take their arrival time and start
    // the mapping afresh.
    std::chrono::milliseconds Tick(std::uint64_t eventMs, std::chrono::milliseconds now);

  private:
    std::optional<std::chrono::milliseconds> offset_;  // steady time minus event time
    std::uint64_t lastEventMs_ = 0;
};

}  // namespace tarnix
