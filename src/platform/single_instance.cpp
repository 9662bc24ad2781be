/*
 * Lets one process hold a socket path as the running instance and lets later starts hand it a
 * one-line request. ClaimInstance takes a lock file, probes the socket, and either finds a live
 * peer or binds, listens and builds an epoll set with a deadline timer. From then on each
 * TakeRequests call accepts, reads, answers and drops connections without blocking, then rearms
 * the timer for those that remain. SendInstanceRequest is the other end and waits up to its
 * timeout for the answer. Both ends compare the peer's user id with their own before request text
 * passes.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"

namespace tarnix {

namespace {

// Connections waiting for their request at one time; a start that finds them all taken pushes
// out the oldest, so that silent connections cannot keep later starts out.
constexpr std::size_t kMaxConnections = 16;

// The path must fit together with its terminating zero, so a length equal to the array's size is
// already refused; on Linux the array has 108 bytes, which leaves 107 for the path.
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
    // One fixed end time for the whole line: a peer that sends byte after byte cannot stretch the
    // wait, since each poll gets only what is left.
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
    // A partial send counts as failure. MSG_DONTWAIT keeps a full socket buffer from blocking the
    // caller, and MSG_NOSIGNAL turns a peer that hung up into an error instead of a SIGPIPE that
    // would end the process.
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(text.size());
}

bool AddToEventSet(int set, int fd) {
    epoll_event event{};
    // Level-triggered: the set stays readable as long as a member has something unread.
    event.events = EPOLLIN;
    event.data.fd = fd;
    return ::epoll_ctl(set, EPOLL_CTL_ADD, fd, &event) == 0;
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies this user id, so it does not depend on anything the peer sends.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::optional<InstanceRequest> ParseInstanceRequest(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line == "OPEN") return InstanceRequest{InstanceRequestKind::Open, 0};
    if (line == "KILL") return InstanceRequest{InstanceRequestKind::Kill, 0};
    if (line == "CHANGED") return InstanceRequest{InstanceRequestKind::KeyboardChanged, 0};
    constexpr std::string_view kCommand = "COMMAND ";
    if (!line.starts_with(kCommand)) return std::nullopt;
    const std::string_view digits = line.substr(kCommand.size());
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first non-digit, so `end` must reach the end of the text: "COMMAND
    // 12x" is refused. "COMMAND 65536" fails the range, "COMMAND 000001" the limit of five digits.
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
        case InstanceRequestKind::KeyboardChanged:
            return "CHANGED\n";
        case InstanceRequestKind::Command:
            // The longest line, "COMMAND 65535\n", has 14 bytes and so stays within
            // kMaxRequestLength.
            return "COMMAND " + std::to_string(request.command) + "\n";
    }
    return {};
}

std::optional<std::string> InstanceSocketPath(std::string& error) {
    const std::optional<std::string> folder = RuntimeFolder(error);
    if (!folder) return std::nullopt;
    return *folder + "/QM72R05B.socket";
}

InstanceServer::InstanceServer(std::string socketPath, std::chrono::milliseconds peerDeadline)
    : socketPath_(std::move(socketPath)), peerDeadline_(peerDeadline) {}

InstanceServer::~InstanceServer() {
    Close();
}

InstanceServer::Claim InstanceServer::ClaimInstance() {
    if (listenFd_ >= 0) return Claim::Claimed;
    // Two starts at the same moment: the lock lets one of them decide at a time.
    const std::string lockPath = socketPath_ + ".lock";
    // The lock file is left in place afterwards: removing it could let two starts lock two
    // different files of the same name. O_NOFOLLOW makes the open fail on a symbolic link.
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) return Claim::Failed;
    ::flock(lockFd, LOCK_EX);
    Claim result = Claim::Failed;
    if (const int peer = ConnectTo(socketPath_); peer >= 0) {
        result = PeerIsThisUser(peer) ? Claim::AnotherRuns : Claim::Failed;
        ::close(peer);
    } else {
        ::unlink(socketPath_.c_str());  // stale: its instance is gone
        sockaddr_un address;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // bind creates the socket file with the mode the umask leaves: 0777 without 0177 is 0600.
        // The umask belongs to the whole process, so the old one is put back right after.
        const mode_t oldMask = ::umask(0177);
        const bool bound = fd >= 0 && MakeAddress(socketPath_, address) &&
                           ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::umask(oldMask);
        if (bound && ::listen(fd, 8) == 0 && StartWatching(fd)) {
            // Set only once everything has succeeded; TakeRequests and Close take listenFd_ >= 0
            // as the sign of a complete claim.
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

bool InstanceServer::StartWatching(int listenFd) {
    // Both descriptors are kept or neither: on failure they go back to -1, so that a later claim
    // starts afresh. The listening socket remains the caller's to close.
    eventFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (eventFd_ >= 0 && timerFd_ >= 0 && AddToEventSet(eventFd_, listenFd) &&
        AddToEventSet(eventFd_, timerFd_)) {
        return true;
    }
    if (eventFd_ >= 0) ::close(eventFd_);
    if (timerFd_ >= 0) ::close(timerFd_);
    eventFd_ = timerFd_ = -1;
    return false;
}

std::vector<InstanceRequest> InstanceServer::TakeRequests() {
    std::vector<InstanceRequest> requests;
    if (listenFd_ < 0) return requests;
    std::uint64_t expirations = 0;
    // An expired timer stays readable until it is read and would keep the epoll set signalled. The
    // descriptor is non-blocking, so the loop ends once it is drained.
    while (::read(timerFd_, &expirations, sizeof expirations) > 0) {
    }
    AcceptWaiting();
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < connections_.size();) {
        bool done = false;
        // Reading comes before the deadline check, so a whole line that is already here still
        // counts when its deadline has just passed.
        if (const auto request = ReadAvailable(connections_[i], done)) {
            requests.push_back(*request);
            WriteAll(connections_[i].fd, "ok\n");
        }
        if (done || connections_[i].deadline <= now) {
            // Erasing moves the next connection to index i, so i advances only when the current
            // one stays.
            DropConnection(i);
        } else {
            ++i;
        }
    }
    ArmDeadlineTimer();
    return requests;
}

void InstanceServer::AcceptWaiting() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // ECONNABORTED concerns a single connection that gave up in the queue; others may wait
            // behind it.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waits (or the listener failed: the notifier tries again)
        }
        if (!PeerIsThisUser(fd) || !AddToEventSet(eventFd_, fd)) {
            ::close(fd);
            continue;
        }
        // New connections go to the back and erasing keeps the order, so index 0 has waited
        // longest.
        if (connections_.size() >= kMaxConnections) DropConnection(0);  // the oldest
        connections_.push_back({fd, {}, std::chrono::steady_clock::now() + peerDeadline_});
    }
}

std::optional<InstanceRequest> InstanceServer::ReadAvailable(Connection& connection, bool& done) {
    char buffer[kMaxRequestLength + 1];
    for (;;) {
        // Never zero, because the loop returns once more than kMaxRequestLength bytes are held; a
        // recv of zero bytes would look like a hang-up. With 10 bytes held, 33 - 10 = 23 are asked
        // for.
        const std::size_t room = kMaxRequestLength + 1 - connection.received.size();
        const ssize_t n = ::recv(connection.fd, buffer, room, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // The part of a line read so far stays in `received` for the next call.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
        if (n <= 0) {  // hung up before the line was whole, or failed
            done = true;
            return std::nullopt;
        }
        connection.received.append(buffer, static_cast<std::size_t>(n));
        if (const auto end = connection.received.find('\n'); end != std::string::npos) {
            // Set whether or not the line parses: a malformed one ends the connection without an
            // answer. Bytes after the first newline are ignored.
            done = true;
            return ParseInstanceRequest(std::string_view(connection.received).substr(0, end + 1));
        }
        if (connection.received.size() > kMaxRequestLength) {
            done = true;  // too long for any request
            return std::nullopt;
        }
    }
}

void InstanceServer::DropConnection(std::size_t index) {
    ::close(connections_[index].fd);  // closing also takes it out of the epoll set
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
}

void InstanceServer::ArmDeadlineTimer() {
    itimerspec when{};  // all zero: disarmed
    if (!connections_.empty()) {
        auto earliest = connections_.front().deadline;
        for (const Connection& connection : connections_)
            earliest = std::min(earliest, connection.deadline);
        // At least one nanosecond, since a zero time would disarm the timer and a deadline already
        // passed would then wake nobody.
        const auto left =
            std::max(std::chrono::nanoseconds(1),
                     std::chrono::nanoseconds(earliest - std::chrono::steady_clock::now()));
        // The timer takes seconds and the rest apart: 1,500,000,000 ns becomes 1 s and 500,000,000
        // ns.
        when.it_value.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
        when.it_value.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    }
    ::timerfd_settime(timerFd_, 0, &when, nullptr);
}

void InstanceServer::Close() {
    while (!connections_.empty())
        DropConnection(connections_.size() - 1);
    if (timerFd_ >= 0) ::close(timerFd_);
    if (eventFd_ >= 0) ::close(eventFd_);
    timerFd_ = eventFd_ = -1;
    // An object that never claimed stops here, so that its destructor does not remove the socket
    // file of the instance that does run.
    if (listenFd_ < 0) return;
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(socketPath_.c_str());
}

// False does not prove that the request had no effect: the instance may have taken it and answered
// after the timeout.
bool SendInstanceRequest(const std::string& socketPath, const InstanceRequest& request,
                         std::chrono::milliseconds timeout) {
    const int fd = ConnectTo(socketPath);
    if (fd < 0) return false;
    std::string answer;
    // Another user's program on our socket gets nothing from us, not even the request.
    const bool acknowledged = PeerIsThisUser(fd) && WriteAll(fd, FormatInstanceRequest(request)) &&
                              ReadLine(fd, answer, timeout) && answer == "ok\n";
    ::close(fd);
    return acknowledged;
}

}  // namespace tarnix
