/*
 * One mutex guards the owner's thread id, a nesting depth and a batch flag; the keyboard is held
 * while the depth is above zero or the flag is set. BeginBatch sets the flag inside an Enter and
 * Leave pair, so ownership outlasts that Leave. Leave, EndBatch and the watchdog all free through
 * FreeLocked.
 */
#include "device/operation_lock.h"

namespace tarnix {

OperationLock::OperationLock(std::function<void()> onFree) : onFree_(std::move(onFree)) {}

OperationLock::~OperationLock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The mutex is released before the join, since the watchdog needs it to see `stopping_` and
    // return.
    watchdogWake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
}

bool OperationLock::Enter(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    if (!Held() || owner_ != self) {
        if (!freed_.wait_for(lock, wait, [this] { return !Held(); })) return false;
        owner_ = self;
    }
    ++depth_;
    return true;
}

void OperationLock::Leave() {
    std::lock_guard lock(mutex_);
    --depth_;
    if (batchOpen_) {
        // A batch is idle from the end of its last operation on.
        batchLapses_ = Clock::now() + idleLimit_;
        watchdogWake_.notify_all();
    }
    if (!Held()) FreeLocked();
}

bool OperationLock::BeginBatch(std::chrono::milliseconds wait,
                               std::chrono::milliseconds idleLimit) {
    if (!Enter(wait)) return false;
    {
        std::lock_guard lock(mutex_);
        batchOpen_ = true;
        idleLimit_ = idleLimit;
        if (!watchdog_.joinable()) watchdog_ = std::thread([this] { WatchBatches(); });
    }
    // This Leave also starts the idle time: with a limit of 500 ms and no operation, the batch
    // lapses 500 ms from here.
    Leave();
    return true;
}

void OperationLock::EndBatch() {
    std::lock_guard lock(mutex_);
    if (!batchOpen_ || owner_ != std::this_thread::get_id()) return;
    batchOpen_ = false;
    if (!Held()) FreeLocked();
}

// The caller holds the mutex, so `onFree_` must not call back into this lock.
void OperationLock::FreeLocked() {
    owner_ = {};
    onFree_();
    freed_.notify_all();
}

void OperationLock::WatchBatches() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // While an operation of the batch runs the batch is not idle; its end sets a new time.
        if (!batchOpen_ || depth_ > 0) {
            watchdogWake_.wait(lock);
        } else if (Clock::now() < batchLapses_) {
            watchdogWake_.wait_until(lock, batchLapses_);
        } else {
            batchOpen_ = false;
            FreeLocked();
        }
    }
}

}  // namespace tarnix
