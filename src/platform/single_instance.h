// One running program per user, and the hand-over to it: the running instance listens on a
// UNIX socket in $XDG_RUNTIME_DIR (mode 0600, peer's user checked); a later start connects and
// hands over 'OPEN' (show the window), 'KILL' (exit) or a command number, then ends.
//
// Wire format, one line per connection, at most kMaxRequestLength bytes:
//   "OPEN\n" | "KILL\n" | "COMMAND <decimal 0..65535>\n"   answered by "ok\n".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

enum class InstanceRequestKind { Open, Kill, Command };

struct InstanceRequest {
    InstanceRequestKind kind = InstanceRequestKind::Open;
    std::uint16_t command = 0;  // for Command
    bool operator==(const InstanceRequest&) const = default;
};

inline constexpr std::size_t kMaxRequestLength = 32;

// Pure parser of one received line (with or without its newline); none when malformed.
std::optional<InstanceRequest> ParseInstanceRequest(std::string_view line);
std::string FormatInstanceRequest(const InstanceRequest& request);

// $XDG_RUNTIME_DIR/QM72R05B.socket, or a private folder under /tmp when the variable is unset.
std::string InstanceSocketPath();

class InstanceServer {
  public:
    enum class Claim { Claimed, AnotherRuns, Failed };

    explicit InstanceServer(std::string socketPath);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Becomes the running instance. AnotherRuns when a live instance answers on the socket; a
    // socket file nobody answers is stale and is taken over.
    Claim ClaimInstance();
    // Readable when a later start connects (for the UI's event loop); -1 before a claim.
    int ListenFd() const { return listenFd_; }
    // Takes one waiting connection and its request, and acknowledges it. None when nothing
    // waits, the peer is another user, or the request is malformed, too long or too slow.
    std::optional<InstanceRequest> AcceptRequest();
    // Stops listening and removes the socket file.
    void Close();

  private:
    std::string socketPath_;
    int listenFd_ = -1;
};

// Hands one request to the running instance; true once it acknowledged it.
bool SendInstanceRequest(const std::string& socketPath, const InstanceRequest& request,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

}  // namespace tarnix
