/*
 * Answers text lines from local clients on one background thread. Start claims the socket path and
 * launches Serve, which waits on a stop eventfd, the listening socket and the connected clients in
 * one poll, cuts the received bytes into lines and sends back what the handler returns. The
 * handler runs on that thread, so a slow one holds up the other clients. Stop signals the eventfd,
 * joins the thread and then closes the descriptors it was polling.
 */
#include "control_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tarnix_sim {

namespace {

constexpr std::size_t kMaxClients = 64;
// Bounds the unfinished line kept between reads: 65536 pending bytes without a newline are still
// accepted, 65537 drop the client.
constexpr std::size_t kMaxLine = 64 * 1024;

bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // send may take part of the text, so the next round goes on from sent. MSG_NOSIGNAL turns
        // a vanished peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

sockaddr_un Address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The extra byte is the terminator; the path must be shorter than sun_path, which Start checks
    // first.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

}  // namespace

ControlServer::ControlServer(std::string path, Handler handler)
    : path_(std::move(path)), handler_(std::move(handler)) {}

ControlServer::~ControlServer() {
    Stop();
}

bool ControlServer::Start(std::string& why) {
    if (path_.size() >= sizeof(sockaddr_un{}.sun_path)) {
        why = path_ + ": path too long for a socket";
        return false;
    }
    const sockaddr_un address = Address(path_);
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            why = path_ + " exists and is not a socket";
            return false;
        }
        // A socket that accepts a connection belongs to a running simulator; one that does not
        // was left behind and is replaced.
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool alive =
            connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (alive) {
            why = path_ + " is in use by another simulator";
            return false;
        }
        unlink(path_.c_str());
    }
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 ||
        bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listen_fd_, 16) != 0) {
        // Read before close, which may change errno.
        why = path_ + ": " + std::strerror(errno);
        if (listen_fd_ >= 0) close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ControlServer::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        const ssize_t written = write(stop_fd_, &one, sizeof one);
        (void)written;
        thread_.join();
    }
    // After a failed Start listen_fd_ is -1, so a socket that belongs to another simulator is not
    // unlinked here.
    if (listen_fd_ >= 0) {
        close(listen_fd_);
        unlink(path_.c_str());
        listen_fd_ = -1;
    }
    if (stop_fd_ >= 0) close(stop_fd_);
    stop_fd_ = -1;
}

void ControlServer::Serve() {
    struct Client {
        int fd;
        std::string pending;
    };
    std::vector<Client> clients;
    while (true) {
        std::vector<pollfd> fds = {{stop_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (const Client& client : clients)
            fds.push_back({client.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) break;
        if ((fds[1].revents & POLLIN) != 0) {
            const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && clients.size() < kMaxClients) {
                // A client that stops reading its answers is dropped rather than stalling
                // every other client.
                const timeval timeout{2, 0};
                setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
                clients.push_back({fd, {}});
            } else if (fd >= 0) {
                SendAll(fd, "error too many clients\n");
                close(fd);
            }
        }
        std::vector<int> gone;
        // Client i was polled as fds[i + 2]. One accepted in this round has no entry yet: with two
        // clients polled fds has 4 entries, and the new client at index 2 waits for the next poll.
        for (std::size_t i = 0; i + 2 < fds.size() && i < clients.size(); ++i) {
            if (fds[i + 2].revents == 0) continue;
            Client& client = clients[i];
            char buffer[4096];
            const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                gone.push_back(client.fd);
                continue;
            }
            client.pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t newline;
            bool ok = true;
            // One read may hold several lines or part of one: after "a\nb" the handler gets a,
            // while b stays pending until its newline arrives.
            while (ok && (newline = client.pending.find('\n')) != std::string::npos) {
                const std::string line = client.pending.substr(0, newline);
                client.pending.erase(0, newline + 1);
                ok = SendAll(client.fd, handler_(line) + "\n");
            }
            if (!ok || client.pending.size() > kMaxLine) gone.push_back(client.fd);
        }
        // Removed after the loop, since erasing inside it would shift clients against fds.
        for (int fd : gone) {
            close(fd);
            std::erase_if(clients, [fd](const Client& c) { return c.fd == fd; });
        }
    }
    for (const Client& client : clients)
        close(client.fd);
}

}  // namespace tarnix_sim
