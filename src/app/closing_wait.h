// How a device thread waits for an answer from the window's thread: in short slices, giving up
// as soon as the program is closing, so that the exit never waits for a thread that waits for
// the window.
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <optional>

namespace tarnix {

// The answer, or nothing once `closing` is set before it came.
template <typename T>
std::optional<T> WaitUnlessClosing(std::future<T>& answer, const std::atomic<bool>& closing) {
    constexpr std::chrono::milliseconds kSlice{50};
    while (answer.wait_for(kSlice) != std::future_status::ready) {
        if (closing) return std::nullopt;
    }
    return answer.get();
}

}  // namespace tarnix
