/*
 * Checks the text form of the requests on its own, then runs the server and the sender against
 * each other over real Unix sockets in a temporary folder. In most socket tests a server first
 * claims the path, then Serve polls it and takes requests while a sender runs under std::async.
 * The two need separate threads because the sender waits for an answer that comes only while the
 * server is being served. Timeouts are chosen so that a server that gets stuck fails a check
 * instead of blocking the run.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <future>
#include <vector>

#include "temp_folder.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;

TEST(InstanceRequest, ParsesOnlyTheThreeWellFormedLines) {
    struct Case {
        const char* line;
        std::optional<InstanceRequest> expected;
    };
    const InstanceRequest open{InstanceRequestKind::Open, 0};
    const InstanceRequest kill{InstanceRequestKind::Kill, 0};
    // Matching is exact in case, spacing and number of lines; only the final newline may be
    // absent. Command numbers are plain digits up to 16 bits: 65536 is refused for its value,
    // while 000001 is refused for its form although its value would fit.
    for (const Case& c : {
             Case{"OPEN\n", open},
             Case{"OPEN", open},
             Case{"KILL\n", kill},
             Case{"CHANGED\n", InstanceRequest{InstanceRequestKind::KeyboardChanged, 0}},
             Case{"CHANGED 1\n", std::nullopt},
             Case{"COMMAND 32780\n", InstanceRequest{InstanceRequestKind::Command, 32780}},
             Case{"COMMAND 0\n", InstanceRequest{InstanceRequestKind::Command, 0}},
             Case{"open\n", std::nullopt},
             Case{"OPEN \n", std::nullopt},
             Case{"OPEN\nKILL\n", std::nullopt},
             Case{"COMMAND\n", std::nullopt},
             Case{"COMMAND \n", std::nullopt},
             Case{"COMMAND -1\n", std::nullopt},
             Case{"COMMAND 65536\n", std::nullopt},
             Case{"COMMAND 12a\n", std::nullopt},
             Case{"COMMAND 000001\n", std::nullopt},
             Case{"", std::nullopt},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseInstanceRequest(c.line), c.expected);
        if (c.expected) {
            // Compares parsed values and not text, because "OPEN" without a newline is accepted
            // but need not be formatted back the same way.
            EXPECT_EQ(ParseInstanceRequest(FormatInstanceRequest(*c.expected)), c.expected);
        }
    }
}

class SingleInstance : public ::testing::Test {
  protected:
    // Runs the program's loop for `server`: waits for its event descriptor and takes what is
    // ready, until `done` holds or 3 s passed. The requests taken, in order.
    static std::vector<InstanceRequest> Serve(InstanceServer& server,
                                              const std::function<bool()>& done) {
        std::vector<InstanceRequest> taken;
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{server.EventFd(), POLLIN, 0};
            // The short 20 ms wait lets done() be asked again even when the server's descriptor
            // stays quiet. Since done() is asked only between passes, whatever a pass took is
            // recorded before the loop can end.
            if (::poll(&readable, 1, 20) == 1) {
                for (const InstanceRequest& request : server.TakeRequests())
                    taken.push_back(request);
            }
        }
        return taken;
    }
    template <typename T>
    static bool Ready(const std::future<T>& future) {
        // A zero wait only asks for the current state. It would never report ready for a deferred
        // task, so the callers start theirs with std::launch::async.
        return future.wait_for(0s) == std::future_status::ready;
    }
    // A connection to the server's socket; -1 when it cannot be made. Its reads give up after
    // 5 s, so that a server that never lets go fails the test instead of hanging it.
    int Connect() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval patience{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its terminator must fit in sun_path, 108 bytes on Linux, so the temporary
        // folder's name has to stay short.
        std::strcpy(address.sun_path, path_.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // Connects and sends raw bytes; returns whether "ok" came back.
    bool SendRaw(const std::string& bytes) const {
        const int fd = Connect();
        bool ok = false;
        if (fd >= 0 &&
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
            // Four zeroed bytes for a read of at most three leave a terminator in place, so the
            // comparison as a string stays within the array.
            char answer[4] = {};
            ok = ::read(fd, answer, 3) == 3 && std::string(answer) == "ok\n";
        }
        if (fd >= 0) ::close(fd);
        return ok;
    }
    // Whether the server closed this connection (or it has something to read).
    static bool ClosedByServer(int fd) {
        pollfd readable{fd, POLLIN, 0};
        // poll also reports a descriptor as ready at end of file, which is how a close by the
        // other side shows up here without reading anything.
        return ::poll(&readable, 1, 0) == 1;
    }

    // Must be declared before path_, whose initializer asks it for a file name; members are
    // initialized in declaration order.
    testing::TempFolder folder_;
    std::string path_ = folder_.File("QM72R05B.socket");
};

TEST_F(SingleInstance, TheFirstStartClaimsAndALaterStartFindsIt) {
    InstanceServer first(path_);
    ASSERT_EQ(first.ClaimInstance(), InstanceServer::Claim::Claimed);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // The mask removes the file type bits that stat reports along with the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only this user may connect";

    InstanceServer second(path_);
    EXPECT_EQ(second.ClaimInstance(), InstanceServer::Claim::AnotherRuns);
    first.Close();
    // The same object that was refused may claim again, so a failed attempt must leave it usable.
    EXPECT_EQ(second.ClaimInstance(), InstanceServer::Claim::Claimed) << "after the first ended";
}

TEST_F(SingleInstance, ASocketNobodyAnswersIsTakenOver) {
    {
        // bind alone creates the socket file, and closing the descriptor does not remove it. A
        // later connect is then refused, which tells a leftover file from a running instance.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);  // a crashed instance leaves its socket file behind
    }
    InstanceServer server(path_);
    EXPECT_EQ(server.ClaimInstance(), InstanceServer::Claim::Claimed);
}

TEST_F(SingleInstance, RequestsAreHandedOverAndAcknowledged) {
    InstanceServer server(path_);
    ASSERT_EQ(server.ClaimInstance(), InstanceServer::Claim::Claimed);
    for (const InstanceRequest& request : {InstanceRequest{InstanceRequestKind::Open, 0},
                                           InstanceRequest{InstanceRequestKind::Kill, 0},
                                           InstanceRequest{InstanceRequestKind::Command, 32780}}) {
        // The lambda holds references to the loop's request. That is sound because the future from
        // std::async waits for its thread when it is destroyed at the end of each pass.
        auto sent =
            std::async(std::launch::async, [&] { return SendInstanceRequest(path_, request); });
        EXPECT_EQ(Serve(server, [&] { return Ready(sent); }), std::vector{request});
        EXPECT_TRUE(sent.get());
    }
}

TEST_F(SingleInstance, MalformedTooLongOrSilentPeersAreIgnored) {
    // The unfinished "OPEN" depends on this short limit: its sender keeps the connection open and
    // waits, so only the server's deadline can end it. ParseInstanceRequest would accept that
    // text, but over the socket the line must be finished by its newline.
    InstanceServer server(path_, 100ms);
    ASSERT_EQ(server.ClaimInstance(), InstanceServer::Claim::Claimed);
    for (const std::string& bytes :
         {std::string("HELLO\n"), std::string(200, 'O'), std::string("OPEN")}) {
        auto sent = std::async(std::launch::async, [&] { return SendRaw(bytes); });
        EXPECT_EQ(Serve(server, [&] { return Ready(sent); }), std::vector<InstanceRequest>{})
            << bytes.substr(0, 10);
        // Serve also returns when its own 3 s run out. SendRaw gives up reading only after 5 s, so
        // a server that kept the connection would be noticed here, with the sender still waiting.
        ASSERT_TRUE(Ready(sent)) << "the server let go of " << bytes.substr(0, 10);
        EXPECT_FALSE(sent.get()) << "no acknowledgement";
    }
    EXPECT_TRUE(server.TakeRequests().empty()) << "nothing waiting";
}

TEST_F(SingleInstance, AStartThatSendsNothingHoldsUpNoOtherStart) {
    // 30 s is longer than both Serve's 3 s and the 10 s wait below, so the test cannot pass by the
    // silent connection simply expiring.
    InstanceServer server(path_, 30s);  // the silent one could wait long
    ASSERT_EQ(server.ClaimInstance(), InstanceServer::Claim::Claimed);
    const int silent = Connect();
    ASSERT_GE(silent, 0);
    const InstanceRequest open{InstanceRequestKind::Open, 0};
    auto sent = std::async(std::launch::async, [&] { return SendInstanceRequest(path_, open); });
    std::vector<InstanceRequest> taken;
    // Serving runs on its own thread because Serve looks at its deadline only between passes; a
    // server blocked inside TakeRequests would otherwise hang the test. The list is read only
    // after this future is ready, so the two threads never use it at once.
    const auto served =
        std::async(std::launch::async, [&] { taken = Serve(server, [&] { return Ready(sent); }); });
    ASSERT_EQ(served.wait_for(10s), std::future_status::ready) << "the server waited for it";
    EXPECT_EQ(taken, std::vector{open});
    EXPECT_TRUE(sent.get());
    EXPECT_FALSE(ClosedByServer(silent)) << "the silent start still has its time";
    ::close(silent);
}

TEST_F(SingleInstance, AStartThatSendsNothingIsDroppedAtItsDeadline) {
    InstanceServer server(path_, 50ms);
    ASSERT_EQ(server.ClaimInstance(), InstanceServer::Claim::Claimed);
    const int silent = Connect();
    ASSERT_GE(silent, 0);
    // Nothing else happens: the deadline alone makes the server's descriptor readable.
    EXPECT_TRUE(Serve(server, [&] { return ClosedByServer(silent); }).empty());
    char byte = 0;
    // A result of 0 means end of file; any part of an acknowledgement would have given 1.
    EXPECT_EQ(::read(silent, &byte, 1), 0) << "closed without an answer";
    ::close(silent);
}

TEST_F(SingleInstance, AnotherUsersProgramOnTheSocketGetsNoRequest) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
    ::chmod(folder_.Folder().c_str(), 0777);
    // The first pipe tells the parent that the listener is up, the second brings back how many
    // bytes the listener received.
    int ready[2];
    int received[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(received), 0);
    const pid_t child = ::fork();
    // The child gives up its group before its user, since without root it could no longer change
    // the group. It leaves through _exit on each path, so it never runs the parent's destructors
    // or the rest of the test program.
    if (child == 0) {
        // Another user listens on the socket, acknowledges anything and reports the bytes.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 1) != 0) {
            ::_exit(1);
        }
        (void)!::write(ready[1], "r", 1);
        ssize_t total = 0;
        for (int connection = 0; connection < 2; ++connection) {  // the claim, then the request
            const int peer = ::accept(fd, nullptr, nullptr);
            char bytes[64];
            pollfd readable{peer, POLLIN, 0};
            ssize_t n = 0;
            // The wait is limited because the expected peer connects and sends nothing; n then
            // stays 0 and the child goes on to the next connection.
            if (::poll(&readable, 1, 1000) == 1) n = ::read(peer, bytes, sizeof bytes);
            if (n > 0) {
                (void)!::write(peer, "ok\n", 3);
                total += n;
            }
            ::close(peer);
        }
        const char count = static_cast<char>(total);
        (void)!::write(received[1], &count, 1);
        ::_exit(0);
    }
    // Set up right after the fork, because a failed ASSERT returns from the test early and the
    // child would otherwise be left waiting in accept.
    struct Reap {
        pid_t pid;
        ~Reap() {
            ::kill(pid, SIGKILL);  // after a failed check it may still wait
            ::waitpid(pid, nullptr, 0);
        }
    } reap{child};
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
    InstanceServer server(path_);
    // The result must differ from AnotherRuns as well as from Claimed: the socket is answered, but
    // by a process of another user.
    EXPECT_EQ(server.ClaimInstance(), InstanceServer::Claim::Failed)
        << "another user's listener is no instance of ours";
    EXPECT_FALSE(SendInstanceRequest(path_, {InstanceRequestKind::Open, 0}, 500ms));
    ASSERT_EQ(::read(received[0], &byte, 1), 1);
    // The child adds up both connections, so 0 means that neither the claim nor the request sent
    // it a byte. Its readiness to answer "ok" makes the refusals above depend on who is listening,
    // not on a missing answer.
    EXPECT_EQ(byte, 0) << "the request reached another user's program";
    for (int fd : {ready[0], ready[1], received[0], received[1]})
        ::close(fd);
}

TEST_F(SingleInstance, NoRunningInstanceMeansNothingIsDelivered) {
    // The folder is new and nobody has claimed the path, so there is no socket file to connect to
    // and the sender must report failure.
    EXPECT_FALSE(SendInstanceRequest(path_, {InstanceRequestKind::Kill, 0}, 200ms));
}

}  // namespace
}  // namespace tarnix
