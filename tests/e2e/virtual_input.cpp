/*
 * Starts the input tool as a child process and talks to it over two pipes in lockstep: each
 * command line written gets one answer line read back. The constructor returns only after the
 * tool's first line, or the lack of one, has decided whether `failure_` stays empty, and a failure
 * there makes later sends return false at once.
 */
#include "virtual_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace tarnix::testing {
namespace {

// Longer than the tool's longest sleep (10 s), which it answers only once the sleep is over.
constexpr auto kAnswerLimit = std::chrono::seconds(15);
constexpr std::size_t kLongestAnswer = 200;

}  // namespace

VirtualInput::VirtualInput(const std::string& tool, const std::string& waylandSocket, int width,
                           int height) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        failure_ = "no pipe";
        return;
    }
    std::vector<std::string> words = {tool, std::to_string(width), std::to_string(height)};
    const std::string display = "WAYLAND_DISPLAY=" + waylandSocket;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // The tool's whole environment: with no XDG_RUNTIME_DIR in it, libwayland needs the socket
        // as an absolute path.
        char* environment[] = {const_cast<char*>(display.c_str()), nullptr};
        ::execve(argv[0], argv.data(), environment);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    toTool_ = toChild[1];
    fromTool_ = fromChild[0];
    // A failed fork or exec also ends here: with no writer left on the pipe, the read meets end of
    // file and the line is empty.
    const std::string first = ReadLine();
    if (first != "ready")
        failure_ = first.empty() ? "tarnix-wl-input did not start" : "tarnix-wl-input: " + first;
}

VirtualInput::~VirtualInput() {
    if (toTool_ >= 0) ::close(toTool_);
    if (fromTool_ >= 0) ::close(fromTool_);
    // Still -1 when a pipe or the fork failed; kill(-1) would signal every process this user may
    // signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool VirtualInput::Send(const std::string& command) {
    const std::string line = command + "\n";
    if (!failure_.empty() ||
        ::write(toTool_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return false;
    return ReadLine() == "ok";
}

std::string VirtualInput::ReadLine() {
    // One deadline for the whole line, so bytes that trickle in do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    std::string line;
    while (line.size() < kLongestAnswer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fromTool_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) != 1)
            return {};
        char c = 0;
        // Byte by byte, so nothing after the newline is taken from the next answer.
        if (::read(fromTool_, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

}  // namespace tarnix::testing
