/*
 * Takes an flock by polling until a deadline and keeps a decimal counter in the locked file. The
 * descriptor is opened by the first Acquire and stays open across Release, so later calls reuse it
 * until the destructor closes it. The counter is touched only while held_ is set; otherwise its
 * methods return 0.
 */
#include "platform/interprocess_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/paths.h"

namespace tarnix {

std::optional<std::string> InterprocessLock::LockFileFor(const std::string& nodePath,
                                                         std::string& error) {
    const std::optional<std::string> folder = RuntimeFolder(error);
    if (!folder) return std::nullopt;
    char name[64];
    std::snprintf(name, sizeof name, "/tarnix-device-%016zx.lock",
                  std::hash<std::string>{}(nodePath));
    // The name has 36 characters with its 16 hexadecimal digits, so it fits the buffer.
    return *folder + name;
}

InterprocessLock::InterprocessLock(std::string lockFile) : lockFile_(std::move(lockFile)) {}

InterprocessLock::~InterprocessLock() {
    Release();
    if (fd_ >= 0) ::close(fd_);
}

bool InterprocessLock::Acquire(std::chrono::milliseconds timeout) {
    if (held_) return true;
    if (fd_ < 0) {
        fd_ = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            problem_ = "cannot open the lock file " + lockFile_ + ": " + std::strerror(errno);
            return false;
        }
        problem_.clear();
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The deadline is checked after a failed attempt, so a timeout of zero still tries once.
    // Waiting in flock itself could not be bounded by the timeout.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    held_ = true;
    return true;
}

std::uint64_t InterprocessLock::Generation() const {
    if (!held_) return 0;
    // The buffer starts zeroed and one byte is left unread, so the text stays terminated. Parsing
    // stops at the first non-digit: "00000000000000000007\n" gives 7, and an empty file gives 0.
    char text[24] = {};
    const ssize_t got = ::pread(fd_, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    std::uint64_t generation = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        generation = generation * 10 + static_cast<std::uint64_t>(text[i] - '0');
    return generation;
}

std::uint64_t InterprocessLock::RaiseGeneration() {
    if (!held_) return 0;
    const std::uint64_t next = Generation() + 1;
    char text[24];
    // Twenty digits hold the largest 64-bit value.
    const int length = std::snprintf(text, sizeof text, "%020llu\n",
                                     static_cast<unsigned long long>(next));
    // A fixed width: the number is rewritten in place and never leaves an old tail behind.
    if (::pwrite(fd_, text, static_cast<std::size_t>(length), 0) != length) return Generation();
    return next;
}

// Unlocks but leaves the file in place: were it deleted, another process could lock a new file of
// the same name while this one still held the old.
void InterprocessLock::Release() {
    if (!held_) return;
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace tarnix
