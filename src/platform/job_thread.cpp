/*
 * Runs posted jobs on one thread, with the queue and the stop flag guarded by one mutex.
 */
#include "platform/job_thread.h"

namespace tarnix {

// thread_ is declared last, so the mutex, condition and queue exist before Run starts using them.
JobThread::JobThread() : thread_([this] { Run(); }) {}

JobThread::~JobThread() {
    Stop();
}

bool JobThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void JobThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    // A job may call Stop itself; a thread cannot join itself, so the join is skipped then.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void JobThread::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs outside the lock, so a job can post further jobs.
        job();
    }
}

}  // namespace tarnix
