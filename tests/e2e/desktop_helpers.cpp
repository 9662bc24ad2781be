/*
 * Gives the desktop tests their hands and eyes: it finds controls in layout files, runs commands
 * and child processes, and decodes what the simulated keyboard received. SetProgramEnvironment
 * changes the calling process, so it has to run before Spawn, whose child inherits the environment
 * at the fork. A pid from Spawn goes back to Stop, which also reaps it. The decoders at the end
 * check lengths before they read and answer short data with an empty result.
 */
#include "desktop_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnix::testing {

std::map<std::string, Rect> LayoutRects(const std::string& file) {
    std::map<std::string, Rect> rects;
    std::ifstream in(file);
    bool buttons = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("[")) buttons = line.starts_with("[BUTTONINFO]");
        const std::size_t equals = line.find('=');
        if (!buttons || equals == std::string::npos) continue;
        Rect rect;
        char comma = 0;
        std::istringstream numbers(line.substr(equals + 1));
        // Only a value that starts with four separated numbers, such as "10,20,30,40", gives a
        // rectangle; a repeated name keeps the last one.
        if (numbers >> rect.x >> comma >> rect.y >> comma >> rect.width >> comma >> rect.height)
            rects[line.substr(0, equals)] = rect;
    }
    return rects;
}

std::optional<std::string> Shell(const std::string& command) {
    // The time limit covers only the first simple command, so pass one command without "&&" or
    // pipes. The shell parses the text, so callers quote their arguments.
    FILE* pipe = ::popen(("timeout 20 " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        out += buffer.data();
    // A command cut off by the time limit exits nonzero, so its partial output is dropped.
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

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
        // Clears close-on-exec in the child alone; the descriptor keeps its number, so `words` can
        // name it.
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // A failed fork gives -1, which Stop ignores; a program that cannot be run shows only as a
    // child exiting with 127.
    return pid;
}

void Stop(pid_t pid) {
    // kill would take 0 or a negative pid as a process group, or as every process for -1.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void SetProgramEnvironment(const std::string& home, const std::string& sysfs,
                           const std::string& dev) {
    const std::filesystem::path folder(home);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("TARNIX_SYSFS_ROOT", sysfs.c_str(), 1);
    ::setenv("TARNIX_DEV_ROOT", dev.c_str(), 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

std::vector<std::uint8_t> KeyEntry(const std::vector<std::uint8_t>& keyBlock,
                                   std::size_t position) {
    if (keyBlock.size() < (position + 1) * 3) return {};
    const auto start = keyBlock.begin() + static_cast<std::ptrdiff_t>(position * 3);
    return {start, start + 3};
}

std::optional<std::vector<ImageAction>> FirstMacroActions(const std::vector<std::uint8_t>& image) {
    const auto word = [&](std::size_t at) { return image[at] | (image[at + 1] << 8); };
    // The size test comes first because `word` checks no bounds; 18 bytes cover the offset at 16
    // and 17.
    if (image.size() < 18 || image[0] != 0xAA || image[1] != 0x55 || word(4) < 1)
        return std::nullopt;
    const std::size_t entry = word(16);
    if (entry + 4 > image.size()) return std::nullopt;
    const std::size_t count = word(entry);
    // With the entry at 20 and 2 actions, the image needs 20 + 4 + 8 = 32 bytes.
    if (entry + 4 + count * 4 > image.size()) return std::nullopt;
    std::vector<ImageAction> actions;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = entry + 4 + i * 4;
        const unsigned first = static_cast<unsigned>(word(at));
        // A first word of 0x8005 is a press with a delay of 50 ms.
        actions.push_back({(first & 0x0FFFu) * 10, (first & 0x8000u) != 0, image[at + 3]});
    }
    return actions;
}

bool KeyMapsWritten(const std::vector<std::string>& requests) {
    bool keyBlockWritten = false;
    for (const std::string& request : requests) {
        if (request.size() < 8) continue;
        // Two hex digits per byte put byte 3 at characters 6 and 7.
        const std::string command = request.substr(6, 2);
        keyBlockWritten = keyBlockWritten || command == "08";
        if (keyBlockWritten && command == "02") return true;  // the write's batch ended
    }
    return false;
}

}  // namespace tarnix::testing
