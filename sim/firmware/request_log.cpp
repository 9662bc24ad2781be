#include "request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnix_sim {

RequestLog::~RequestLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool RequestLog::Open(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

void RequestLog::Append(const Report& request) {
    if (fd_ < 0) return;
    // One write per line so that a reader never sees half a report.
    const std::string line = ToHex(request) + "\n";
    const ssize_t written = ::write(fd_, line.data(), line.size());
    (void)written;
}

}  // namespace tarnix_sim
