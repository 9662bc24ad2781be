// One thread that runs jobs one after another, in the order they were posted: the keyboard's
// reads and writes that a window asks for run here, so the window's thread never waits for the
// keyboard. Its owner stops it: the running job ends, the waiting ones are dropped, the thread
// is joined.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tarnix {

class JobThread {
  public:
    JobThread();
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Queues `job`; false once the thread is stopping.
    bool Post(std::function<void()> job);
    // Lets the running job finish, drops the waiting ones and joins; later posts are refused.
    void Stop();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarnix
