// The real tarnix program as people start it: once per user, later starts hand over to the
// running one, /Kill ends it, and nothing but this user's well-formed requests reaches it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "simulator_process.h"
#include "temp_folder.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;

class ProgramE2e : public ::testing::Test {
  protected:
    void SetUp() override { TARNIX_REQUIRE_SIMULATOR(sim_); }
    void TearDown() override {
        for (pid_t pid : running_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts the program with its own home and the simulator's roots.
    pid_t Launch(const std::vector<std::string>& arguments) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("XDG_RUNTIME_DIR", runtimeFolder_.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", home_.File("config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", home_.File("data").c_str(), 1);
            ::setenv("TARNIX_SYSFS_ROOT", sim_.Roots().sysfs.c_str(), 1);
            ::setenv("TARNIX_DEV_ROOT", sim_.Roots().dev.c_str(), 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            std::vector<std::string> words = {TARNIX_PROGRAM_PATH};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        running_.push_back(pid);
        return pid;
    }

    // The exit status once the process ended within `within`; -1 while it still runs.
    int ExitStatus(pid_t pid, std::chrono::milliseconds within) {
        int status = 0;
        const bool ended =
            testing::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, within);
        if (!ended) return -1;
        std::erase(running_, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Socket() const { return home_.File("QM72R05B.socket"); }

    testing::SimulatorProcess sim_;
    testing::TempFolder home_;
    std::string runtimeFolder_ = home_.Folder();
    std::vector<pid_t> running_;
};

TEST_F(ProgramE2e, ALaterStartHandsOverAndKillEndsTheRunningProgram) {
    const pid_t first = Launch({});
    ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(Socket()); }, 15s));
    EXPECT_EQ(ExitStatus(Launch({}), 10s), 0) << "a second start hands over OPEN and ends";
    EXPECT_EQ(ExitStatus(Launch({"--command", "32771"}), 10s), 0);
    EXPECT_EQ(ExitStatus(first, 300ms), -1) << "the first one keeps running";

    // A request that is not one of the three is ignored, and the program goes on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Socket().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string junk(300, 'K');
    EXPECT_GT(::write(fd, junk.data(), junk.size()), 0);
    ::close(fd);
    EXPECT_EQ(ExitStatus(first, 500ms), -1);

    EXPECT_EQ(ExitStatus(Launch({"/KILL"}), 10s), 0);
    EXPECT_EQ(ExitStatus(first, 10s), 0) << "KILL ran the exit procedure";
    EXPECT_FALSE(std::filesystem::exists(Socket()));
}

// Counts the requests of one command among those the keyboard received.
std::size_t CommandCount(const std::vector<std::string>& requests, const char* hex) {
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(),
                      [hex](const std::string& r) { return r.substr(6, 2) == hex; }));
}

std::size_t StatusReads(const std::vector<std::string>& requests) {
    return CommandCount(requests, "03");
}

TEST_F(ProgramE2e, ALaterStartOpensTheWindowOfTheRunningProgram) {
    // Started quietly, the program shows no window at the first connection and checks no
    // firmware version: once it has loaded the keyboard's configuration (the working archive is
    // written) and its lighting, and sent the per-key colours (eight writes of 18 keys, then the
    // batch's end), it sends nothing more on its own.
    const pid_t first = Launch({"/Start"});
    const std::string working = home_.File("data/Orvane/$Profile0");
    ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(working); }, 15s));
    ASSERT_TRUE(testing::WaitUntil(
        [&] {
            const std::vector<std::string> requests = sim_.Requests();
            return CommandCount(requests, "11") == 8 && requests.back().substr(6, 2) == "02";
        },
        15s));
    sim_.ClearRequests();

    // OPEN shows the window and checks the keyboard's firmware version, which reads the status
    // block: that read is how the hand-over shows from outside.
    EXPECT_EQ(ExitStatus(Launch({}), 10s), 0);
    EXPECT_TRUE(testing::WaitUntil([&] { return StatusReads(sim_.Requests()) == 1; }, 10s))
        << "the running program did not act on OPEN";
    EXPECT_EQ(ExitStatus(first, 0ms), -1) << "and it keeps running";
}

TEST_F(ProgramE2e, KillWithoutARunningProgramStartsNormally) {
    const pid_t program = Launch({"/Kill", "/Start"});
    ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(Socket()); }, 15s));
    EXPECT_EQ(ExitStatus(program, 300ms), -1);
    EXPECT_EQ(ExitStatus(Launch({"--kill"}), 10s), 0);
    EXPECT_EQ(ExitStatus(program, 10s), 0);
}

TEST_F(ProgramE2e, DesktopSessionAndQtOptionsStartTheProgramNormally) {
    const pid_t program = Launch({"-session", "10fe3a1c2b000170880042100000043210000", "-style",
                                  "Fusion", "-platform", "offscreen", "/Start"});
    ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(Socket()); }, 15s));
    EXPECT_EQ(ExitStatus(program, 300ms), -1) << "it runs";
    EXPECT_EQ(ExitStatus(Launch({"/Kill"}), 10s), 0);
    EXPECT_EQ(ExitStatus(program, 10s), 0);
}

TEST_F(ProgramE2e, ARuntimeFolderOthersMayEnterStopsTheProgram) {
    runtimeFolder_ = home_.File("open");
    std::filesystem::create_directory(runtimeFolder_);
    std::filesystem::permissions(runtimeFolder_, std::filesystem::perms(0755));
    EXPECT_EQ(ExitStatus(Launch({}), 10s), 1);
    EXPECT_FALSE(std::filesystem::exists(runtimeFolder_ + "/QM72R05B.socket"));
    EXPECT_TRUE(sim_.Requests().empty()) << "the keyboard was not touched";
}

}  // namespace
}  // namespace tarnix
