// An advisory lock shared by the processes of one user (flock on a file in the user's runtime
// folder), so that the program and tarnixctl never interleave their operations on the keyboard.
// The file also holds the keyboard's write generation: a number that every process which wrote
// to the keyboard while holding the lock raises before letting go, so that a process can tell,
// the next time it takes the lock, whether another one wrote in between.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tarnix {

class InterprocessLock {
  public:
    // The lock file for one device node in the runtime folder (RuntimeFolder()); none, with
    // `error` saying why, when that folder is unusable.
    [[nodiscard]] static std::optional<std::string> LockFileFor(const std::string& nodePath,
                                                                std::string& error);

    explicit InterprocessLock(std::string lockFile);
    ~InterprocessLock();
    InterprocessLock(const InterprocessLock&) = delete;
    InterprocessLock& operator=(const InterprocessLock&) = delete;

    // Waits up to `timeout` for the lock (true at once when this object holds it already); false
    // when another process kept it that long or the lock file cannot be opened (Problem() then
    // says why).
    [[nodiscard]] bool Acquire(std::chrono::milliseconds timeout);
    // Takes the lock if it is free now; false at once otherwise.
    [[nodiscard]] bool TryAcquire() { return Acquire(std::chrono::milliseconds(0)); }
    void Release();
    bool Held() const { return held_; }
    // The write generation the file holds (0 when it holds none); only while the lock is held.
    std::uint64_t Generation() const;
    // Stores the next generation and returns it; only while the lock is held.
    std::uint64_t RaiseGeneration();
    const std::string& File() const { return lockFile_; }
    // Why the lock cannot be had at all (the file cannot be opened); empty otherwise.
    const std::string& Problem() const { return problem_; }

  private:
    std::string lockFile_;
    std::string problem_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace tarnix
