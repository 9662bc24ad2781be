// Keeps the keyboard to one thread for a whole operation: one exchange, one chunked transfer, or
// one batch from its begin to its end. The thread that holds it may start more operations inside
// (they nest); any other thread waits for it, with a bound. A batch whose end never comes (its
// caller returned early) lapses once it has been idle for a while, so it cannot keep the keyboard
// for ever: a watchdog thread, started with the first batch, sees to that.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarnix {

class OperationLock {
  public:
    // `onFree` runs whenever the keyboard becomes free (the last operation ended, or a batch
    // lapsed), under the lock's mutex and while no operation runs.
    explicit OperationLock(std::function<void()> onFree);
    ~OperationLock();
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

    // Starts an operation on the calling thread: at once when the thread holds the keyboard
    // already, else once it is free; false when it was not free within `wait`.
    [[nodiscard]] bool Enter(std::chrono::milliseconds wait);
    void Leave();

    // Opens a batch on the calling thread: the keyboard stays its own until EndBatch, or until
    // no operation of the thread has run for `idleLimit`. False as Enter.
    [[nodiscard]] bool BeginBatch(std::chrono::milliseconds wait,
                                  std::chrono::milliseconds idleLimit);
    // Ends the calling thread's batch; nothing when it has none open (it lapsed, or never began).
    void EndBatch();

    // Enter and Leave for one scope.
    class Scope {
      public:
        Scope(OperationLock& lock, std::chrono::milliseconds wait)
            : lock_(lock), entered_(lock.Enter(wait)) {}
        ~Scope() {
            if (entered_) lock_.Leave();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        explicit operator bool() const { return entered_; }

      private:
        OperationLock& lock_;
        bool entered_;
    };

  private:
    using Clock = std::chrono::steady_clock;
    bool Held() const { return depth_ > 0 || batchOpen_; }
    void FreeLocked();
    void WatchBatches();

    std::function<void()> onFree_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::condition_variable watchdogWake_;
    std::thread::id owner_;
    int depth_ = 0;  // operations of the owner now running
    bool batchOpen_ = false;
    std::chrono::milliseconds idleLimit_{0};
    Clock::time_point batchLapses_;
    bool stopping_ = false;
    std::thread watchdog_;
};

}  // namespace tarnix
