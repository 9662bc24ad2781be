// An advisory lock shared by the processes of one user (flock on a file in $XDG_RUNTIME_DIR),
// so that the program and tarnixctl never interleave their exchanges with the keyboard.
#pragma once

#include <chrono>
#include <string>

namespace tarnix {

class InterprocessLock {
  public:
    // The lock for one device node; its file lives in $XDG_RUNTIME_DIR (or /tmp when unset).
    static std::string LockFileFor(const std::string& nodePath);

    explicit InterprocessLock(std::string lockFile);
    ~InterprocessLock();
    InterprocessLock(const InterprocessLock&) = delete;
    InterprocessLock& operator=(const InterprocessLock&) = delete;

    // Waits up to `timeout` for the lock; false when another process kept it that long or the
    // lock file cannot be opened.
    bool Acquire(std::chrono::milliseconds timeout);
    void Release();

  private:
    std::string lockFile_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace tarnix
