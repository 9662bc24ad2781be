#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace tarnix {

namespace {

constexpr std::chrono::milliseconds kPeerDeadline{500};

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int ConnectTo(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to and including a newline within the deadline; false on anything else.
bool ReadLine(int fd, std::string& line, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (line.size() <= kMaxRequestLength) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return false;
        line += c;
        if (c == '\n') return true;
    }
    return false;
}

bool WriteAll(int fd, std::string_view text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::optional<InstanceRequest> ParseInstanceRequest(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line == "OPEN") return InstanceRequest{InstanceRequestKind::Open, 0};
    if (line == "KILL") return InstanceRequest{InstanceRequestKind::Kill, 0};
    constexpr std::string_view kCommand = "COMMAND ";
    if (!line.starts_with(kCommand)) return std::nullopt;
    const std::string_view digits = line.substr(kCommand.size());
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value > 0xFFFF || digits.size() > 5) {
        return std::nullopt;
    }
    return InstanceRequest{InstanceRequestKind::Command, static_cast<std::uint16_t>(value)};
}

std::string FormatInstanceRequest(const InstanceRequest& request) {
    switch (request.kind) {
        case InstanceRequestKind::Open:
            return "OPEN\n";
        case InstanceRequestKind::Kill:
            return "KILL\n";
        case InstanceRequestKind::Command:
            return "COMMAND " + std::to_string(request.command) + "\n";
    }
    return {};
}

std::string InstanceSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/QM72R05B.socket";
    const std::string folder = "/tmp/tarnix-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder + "/QM72R05B.socket";
}

InstanceServer::InstanceServer(std::string socketPath) : socketPath_(std::move(socketPath)) {}

InstanceServer::~InstanceServer() {
    Close();
}

InstanceServer::Claim InstanceServer::ClaimInstance() {
    if (listenFd_ >= 0) return Claim::Claimed;
    // Two starts at the same moment: the lock lets one of them decide at a time.
    const std::string lockPath = socketPath_ + ".lock";
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return Claim::Failed;
    ::flock(lockFd, LOCK_EX);
    Claim result = Claim::Failed;
    if (const int peer = ConnectTo(socketPath_); peer >= 0) {
        ::close(peer);
        result = Claim::AnotherRuns;
    } else {
        ::unlink(socketPath_.c_str());  // stale: its instance is gone
        sockaddr_un address;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const mode_t oldMask = ::umask(0177);
        const bool bound = fd >= 0 && MakeAddress(socketPath_, address) &&
                           ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::umask(oldMask);
        if (bound && ::listen(fd, 8) == 0) {
            listenFd_ = fd;
            result = Claim::Claimed;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return result;
}

std::optional<InstanceRequest> InstanceServer::AcceptRequest() {
    if (listenFd_ < 0) return std::nullopt;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<InstanceRequest> request;
    std::string line;
    if (PeerIsThisUser(fd) && ReadLine(fd, line, kPeerDeadline)) {
        request = ParseInstanceRequest(line);
        if (request) WriteAll(fd, "ok\n");
    }
    ::close(fd);
    return request;
}

void InstanceServer::Close() {
    if (listenFd_ < 0) return;
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(socketPath_.c_str());
}

bool SendInstanceRequest(const std::string& socketPath, const InstanceRequest& request,
                         std::chrono::milliseconds timeout) {
    const int fd = ConnectTo(socketPath);
    if (fd < 0) return false;
    std::string answer;
    const bool acknowledged = WriteAll(fd, FormatInstanceRequest(request)) &&
                              ReadLine(fd, answer, timeout) && answer == "ok\n";
    ::close(fd);
    return acknowledged;
}

}  // namespace tarnix
