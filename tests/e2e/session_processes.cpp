#include "session_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace tarnix::testing {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

pid_t Spawn(const std::vector<std::string>& words, int keepFd) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<std::string> copy = words;
        std::vector<char*> argv;
        for (std::string& word : copy)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::optional<std::string> Shell(const std::string& command) {
    FILE* pipe = ::popen(("timeout 20 " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        out += buffer.data();
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

std::optional<AnnouncedProcess> SpawnAnnounced(const std::vector<std::string>& words,
                                               const std::string& fdPlaceholder) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<std::string> withFd = words;
    for (std::string& word : withFd) {
        if (const std::size_t at = word.find(fdPlaceholder); at != std::string::npos)
            word.replace(at, fdPlaceholder.size(), std::to_string(ready[1]));
    }
    AnnouncedProcess process{Spawn(withFd, ready[1]), {}};
    ::close(ready[1]);
    pollfd waiting{ready[0], POLLIN, 0};
    char c = 0;
    constexpr std::size_t kLongestLine = 4096;
    while (process.line.size() < kLongestLine && ::poll(&waiting, 1, 10000) == 1 &&
           ::read(ready[0], &c, 1) == 1 && c != '\n')
        process.line += c;
    ::close(ready[0]);
    if (process.line.empty()) {
        Stop(process.pid);
        return std::nullopt;
    }
    return process;
}

namespace {

// The compositor's socket in its runtime folder ("wayland-N" beside its ".lock"); empty while
// there is none.
std::string WaylandSocketIn(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("wayland-") && !name.ends_with(".lock") && entry.is_socket(error))
            return entry.path().string();
    }
    return {};
}

}  // namespace

std::optional<Compositor> StartHeadlessSway(const std::string& folder) {
    std::vector<std::string> words = {"env",
                                      "-i",
                                      "PATH=/usr/bin:/bin",
                                      "XDG_RUNTIME_DIR=" + folder,
                                      "WLR_BACKENDS=headless",
                                      "WLR_RENDERER=pixman",
                                      "WLR_LIBINPUT_NO_DEVICES=1",
                                      "sway",
                                      "-c",
                                      "/dev/null"};
    if (::getuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            return std::nullopt;
        // setpriv runs sway in its own process, so that stopping that process stops sway.
        words.insert(words.begin(),
                     {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                      "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"});
    }
    ::chmod(folder.c_str(), 0700);
    Compositor compositor{Spawn(words), {}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((compositor.socket = WaylandSocketIn(folder)).empty()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Stop(compositor.pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return compositor;
}

}  // namespace tarnix::testing
