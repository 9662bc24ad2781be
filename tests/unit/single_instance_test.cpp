#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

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
    for (const Case& c : {
             Case{"OPEN\n", open},
             Case{"OPEN", open},
             Case{"KILL\n", kill},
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
            EXPECT_EQ(ParseInstanceRequest(FormatInstanceRequest(*c.expected)), c.expected);
        }
    }
}

class SingleInstance : public ::testing::Test {
  protected:
    // Waits for a connection on `server` and takes its request, as the program's loop does.
    static std::optional<InstanceRequest> Serve(InstanceServer& server) {
        pollfd readable{server.ListenFd(), POLLIN, 0};
        if (::poll(&readable, 1, 2000) != 1) return std::nullopt;
        return server.AcceptRequest();
    }
    // Connects and sends raw bytes; returns whether "ok" came back.
    bool SendRaw(const std::string& bytes) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        bool ok = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
            char answer[4] = {};
            ok = ::read(fd, answer, 3) == 3 && std::string(answer) == "ok\n";
        }
        ::close(fd);
        return ok;
    }

    testing::TempFolder folder_;
    std::string path_ = folder_.File("QM72R05B.socket");
};

TEST_F(SingleInstance, TheFirstStartClaimsAndALaterStartFindsIt) {
    InstanceServer first(path_);
    ASSERT_EQ(first.ClaimInstance(), InstanceServer::Claim::Claimed);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only this user may connect";

    InstanceServer second(path_);
    EXPECT_EQ(second.ClaimInstance(), InstanceServer::Claim::AnotherRuns);
    first.Close();
    EXPECT_EQ(second.ClaimInstance(), InstanceServer::Claim::Claimed) << "after the first ended";
}

TEST_F(SingleInstance, ASocketNobodyAnswersIsTakenOver) {
    {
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
        auto sent =
            std::async(std::launch::async, [&] { return SendInstanceRequest(path_, request); });
        EXPECT_EQ(Serve(server), request);
        EXPECT_TRUE(sent.get());
    }
}

TEST_F(SingleInstance, MalformedTooLongOrSilentPeersAreIgnored) {
    InstanceServer server(path_);
    ASSERT_EQ(server.ClaimInstance(), InstanceServer::Claim::Claimed);
    for (const std::string& bytes :
         {std::string("HELLO\n"), std::string(200, 'O'), std::string("OPEN")}) {
        auto sent = std::async(std::launch::async, [&] { return SendRaw(bytes); });
        EXPECT_EQ(Serve(server), std::nullopt) << bytes.substr(0, 10);
        EXPECT_FALSE(sent.get()) << "no acknowledgement";
    }
    EXPECT_EQ(server.AcceptRequest(), std::nullopt) << "nothing waiting";
}

TEST_F(SingleInstance, NoRunningInstanceMeansNothingIsDelivered) {
    EXPECT_FALSE(SendInstanceRequest(path_, {InstanceRequestKind::Kill, 0}, 200ms));
}

}  // namespace
}  // namespace tarnix
