// A stop request that sleeping threads wake up for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarnix {

class StopSignal {
  public:
    void RequestStop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
    }
    bool StopRequested() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    // Sleeps for `duration` unless a stop is requested first; true when it slept undisturbed.
    template <typename Rep, typename Period>
    bool SleepFor(std::chrono::duration<Rep, Period> duration) {
        std::unique_lock lock(mutex_);
        return !wake_.wait_for(lock, duration, [this] { return stopped_; });
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
};

}  // namespace tarnix
