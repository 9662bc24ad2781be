/*
 * Hands a child the write end of a pipe by putting its number into the child's arguments, reads
 * one line from the other end byte by byte, and returns it with the pid; a child that announces
 * nothing is stopped.
 */
#include "session_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tarnix::testing {

std::optional<AnnouncedProcess> SpawnAnnounced(const std::vector<std::string>& words,
                                               const std::string& fdPlaceholder) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<std::string> withFd = words;
    for (std::string& word : withFd) {
        if (const std::size_t at = word.find(fdPlaceholder); at != std::string::npos)
            word.replace(at, fdPlaceholder.size(), std::to_string(ready[1]));
    }
    AnnouncedProcess process{Spawn(withFd, ready[1]), {}};
    ::close(ready[1]);
    // The parent's own write end is closed by now, so a child that dies early shows up here as end
    // of file rather than as a timeout.
    pollfd waiting{ready[0], POLLIN, 0};
    char c = 0;
    constexpr std::size_t kLongestLine = 4096;
    while (process.line.size() < kLongestLine && ::poll(&waiting, 1, 10000) == 1 &&
           ::read(ready[0], &c, 1) == 1 && c != '\n')
        process.line += c;
    ::close(ready[0]);
    if (process.line.empty()) {
        Stop(process.pid);
        return std::nullopt;
    }
    return process;
}

}  // namespace tarnix::testing
