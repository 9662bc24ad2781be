// Waiting on a condition with a deadline, in place of sleeps.
#pragma once

#include <chrono>
#include <thread>

namespace tarnix::testing {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds within = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tarnix::testing
