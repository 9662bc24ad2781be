// The real tarnix program as people start it: once per user, later starts hand over to the
// running one, /Kill ends it, and nothing but this user's well-formed requests reaches it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
            ::setenv("XDG_RUNTIME_DIR", home_.Folder().c_str(), 1);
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

TEST_F(ProgramE2e, KillWithoutARunningProgramStartsNormally) {
    const pid_t program = Launch({"/Kill", "/Start"});
    ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(Socket()); }, 15s));
    EXPECT_EQ(ExitStatus(program, 300ms), -1);
    EXPECT_EQ(ExitStatus(Launch({"--kill"}), 10s), 0);
    EXPECT_EQ(ExitStatus(program, 10s), 0);
}

}  // namespace
}  // namespace tarnix
