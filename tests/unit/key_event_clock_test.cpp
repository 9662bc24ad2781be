#include "model/key_event_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnix {
namespace {

using namespace std::chrono_literals;

struct Arrival {
    std::uint64_t stamp;             // the window system's time of the event
    std::chrono::milliseconds now;   // when it reached the program
    std::chrono::milliseconds tick;  // the time the recording takes
};

TEST(KeyEventClock, PausesAreTheStampsDistancesAndTheMappingRestartsWhereStampsMislead) {
    const std::vector<Arrival> arrivals = {
        {40'000, 5'000ms, 5'000ms},  // the first event happened when it arrived
        {40'300, 5'900ms, 5'300ms},  // arrived late, in a burst: its own time counts
        {40'350, 5'900ms, 5'350ms}, {0, 6'000ms, 6'000ms},  // no stamp: its arrival
        {41'000, 6'100ms, 6'100ms},                         // the mapping starts afresh
        {40'990, 6'200ms, 6'200ms},                         // a stamp that goes back
        {45'000, 6'300ms, 6'300ms},  // a stamp after its arrival: the first one was late
        {45'100, 6'500ms, 6'400ms},
    };
    KeyEventClock clock;
    for (const Arrival& arrival : arrivals)
        EXPECT_EQ(clock.Tick(arrival.stamp, arrival.now), arrival.tick) << arrival.stamp;
}

}  // namespace
}  // namespace tarnix
