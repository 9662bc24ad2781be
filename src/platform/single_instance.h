// One running program per user, and the hand-over to it: the running instance listens on a
// UNIX socket in $XDG_RUNTIME_DIR (mode 0600, peer's user checked); a later start connects and
// hands over 'OPEN' (show the window), 'KILL' (exit) or a command number, then ends. tarnixctl
// says 'CHANGED' after it wrote to the keyboard, so that the running program does not write its
// older copy over that change unasked.
//
// Wire format, one line per connection, at most kMaxRequestLength bytes:
//   "OPEN\n" | "KILL\n" | "CHANGED\n" | "COMMAND <decimal 0..65535>\n"   answered by "ok\n".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

enum class InstanceRequestKind { Open, Kill, Command, KeyboardChanged };

struct InstanceRequest {
    InstanceRequestKind kind = InstanceRequestKind::Open;
    std::uint16_t command = 0;  // for Command
    bool operator==(const InstanceRequest&) const = default;
};

inline constexpr std::size_t kMaxRequestLength = 32;

// Pure parser of one received line (with or without its newline); none when malformed.
std::optional<InstanceRequest> ParseInstanceRequest(std::string_view line);
std::string FormatInstanceRequest(const InstanceRequest& request);

// The socket in the runtime folder (RuntimeFolder()); none, with `error` saying why, when that
// folder is unusable.
[[nodiscard]] std::optional<std::string> InstanceSocketPath(std::string& error);

// How long a later start may take to send its request once it connected.
inline constexpr std::chrono::milliseconds kInstancePeerDeadline{500};

class InstanceServer {
  public:
    enum class Claim { Claimed, AnotherRuns, Failed };

    explicit InstanceServer(std::string socketPath,
                            std::chrono::milliseconds peerDeadline = kInstancePeerDeadline);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Becomes the running instance. AnotherRuns when a live instance of this user answers on the
    // socket; a socket file nobody answers is stale and is taken over; Failed when the socket
    // cannot be made or another user's program listens on it.
    [[nodiscard]] Claim ClaimInstance();
    // For the UI's event loop: readable whenever TakeRequests has something to do (a later start
    // connected, a connected one sent bytes or hung up, or one's deadline passed); -1 before a
    // claim.
    int EventFd() const { return eventFd_; }
    // Does what is ready without ever waiting: takes waiting connections (another user's are
    // closed at once), reads what each connected start sent, acknowledges every complete
    // request with "ok\n", and drops connections whose request is malformed or too long, that
    // hung up, or that sent no whole line before their deadline. A connection that sends
    // nothing therefore holds up neither the caller nor any other connection.
    // The requests completed, in the order they completed.
    std::vector<InstanceRequest> TakeRequests();
    // Stops listening, drops pending connections and removes the socket file.
    void Close();

  private:
    struct Connection {
        int fd = -1;
        std::string received;
        std::chrono::steady_clock::time_point deadline;
    };
    bool StartWatching(int listenFd);
    void AcceptWaiting();
    // Reads what is there; the request once the line is whole. `done` when the connection ends.
    std::optional<InstanceRequest> ReadAvailable(Connection& connection, bool& done);
    void DropConnection(std::size_t index);
    void ArmDeadlineTimer();

    std::string socketPath_;
    std::chrono::milliseconds peerDeadline_;
    int listenFd_ = -1;
    int eventFd_ = -1;  // epoll set of the listening socket, the connections and the timer
    int timerFd_ = -1;  // fires at the earliest connection deadline
    std::vector<Connection> connections_;
};

// Hands one request to the running instance; true once it acknowledged it. Refuses (false,
// nothing sent) an instance that runs as another user.
[[nodiscard]] bool SendInstanceRequest(
    const std::string& socketPath, const InstanceRequest& request,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

}  // namespace tarnix
