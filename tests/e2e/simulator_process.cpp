/*
 * Runs the simulator as a child process whose life is tied to one object. The constructor makes a
 * temporary folder, forks with the child's input and output on pipes, and blocks until the child
 * prints "ready"; the destructor closes the input, waits for the exit and removes the folder. In
 * between, control commands go over a Unix socket in that folder, one connection per command,
 * while the requests the keyboard got are read from a log beside it. Clearing the requests moves a
 * byte offset and leaves the log as it is.
 */
#include "simulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

namespace tarnix::testing {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kStopDeadline = std::chrono::seconds(10);

// Reads lines from `fd` until one equals `wanted` or the deadline passes.
bool WaitForLine(int fd, const std::string& wanted, std::chrono::steady_clock::duration within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        // Waits in slices of 100 ms, so that the deadline is looked at again even while the child
        // stays silent.
        if (::poll(&pfd, 1, 100) <= 0) continue;
        char c = 0;
        // End of file means the child has closed its output or ended: no line can come any more,
        // so this fails without waiting out the deadline.
        if (::read(fd, &c, 1) != 1) return false;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == wanted) return true;
        line.clear();
    }
    return false;
}

bool WaitForExit(pid_t pid, std::chrono::steady_clock::duration within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG keeps the wait bounded. Once the pid comes back the child is reaped, and the
        // caller must not signal or wait for that pid again.
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool UhidWanted() {
    const char* transport = std::getenv("TARNIX_SIM_TRANSPORT");
    return transport != nullptr && std::string_view(transport) == "uhid";
}

// The --reply-echo the environment asks for, when the test has not chosen one.
void AddReplyEcho(std::vector<std::string>& arguments) {
    const char* echo = std::getenv("TARNIX_SIM_REPLY_ECHO");
    if (echo == nullptr || *echo == '\0') return;
    // A prefix match, so a test's choice wins both as two words and as --reply-echo=VALUE.
    for (const std::string& argument : arguments)
        if (argument.starts_with("--reply-echo")) return;
    arguments.push_back("--reply-echo");
    arguments.push_back(echo);
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

const char* SimulatorTransportDevice() {
    return UhidWanted() ? "/dev/uhid" : "/dev/fuse";
}

std::string HexOf(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& options) : uhid_(UhidWanted()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnix-sim-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    // Through uhid the kernel makes the nodes where it makes every node.
    if (!uhid_) roots_ = {folder_ + "/sys", folder_ + "/dev"};
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps these ends out of programs started meanwhile. The copies that dup2 makes
    // in the child do not carry the flag, so they survive execv.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
    std::vector<std::string> arguments = {TARNIX_SIM_PATH, folder_};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (uhid_) arguments.push_back("--uhid");
    AddReplyEcho(arguments);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        // execv takes a null-terminated array of writable pointers; the strings in `arguments` own
        // the bytes until the new program replaces the process.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    stdinFd_ = toChild[1];
    // When execv fails, the child exits with 127 and its output closes, so the wait ends at once
    // and Ready() stays false.
    ready_ = pid_ > 0 && WaitForLine(fromChild[0], "ready", kStartDeadline);
    ::close(fromChild[0]);
}

SimulatorProcess::~SimulatorProcess() {
    if (stdinFd_ >= 0) ::close(stdinFd_);  // end of input: the simulator unmounts and exits
    if (pid_ > 0 && !WaitForExit(pid_, kStopDeadline)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string SimulatorProcess::Node(unsigned interfaceNumber) const {
    // The newline belongs to the match: with it, "/input1" does not also match a record that ends
    // in "/input10".
    const std::string phys = "/input" + std::to_string(interfaceNumber) + "\n";
    std::error_code error;
    // With an error code the iterator does not throw: a class folder that is missing gives no
    // entries, and so an empty node name.
    for (const auto& entry :
         std::filesystem::directory_iterator(roots_.sysfs + "/class/hidraw", error)) {
        const std::string uevent = ReadText(entry.path() / "device" / "uevent");
        if (uevent.find("HID_ID=0003:0000320F:") != std::string::npos &&
            uevent.find(phys) != std::string::npos) {
            return roots_.dev + "/" + entry.path().filename().string();
        }
    }
    return {};
}

std::string SimulatorProcess::Control(const std::string& command) const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder_ + "/control";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = command + "\n";
        if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            // One answer line per connection: read in blocks up to its end (a dump is long).
            char block[4096];
            for (ssize_t got = 0; (got = ::read(fd, block, sizeof block)) > 0;) {
                const std::string_view part(block, static_cast<std::size_t>(got));
                // Without a newline `end` is npos and substr takes the whole block; with one, the
                // part before it is kept and the loop ends.
                const std::size_t end = part.find('\n');
                answer += part.substr(0, end);
                if (end != std::string_view::npos) break;
            }
        }
    }
    ::close(fd);
    return answer;
}

std::vector<std::uint8_t> SimulatorProcess::Dump(const std::string& what) const {
    const std::string answer = Control("dump " + what);
    std::vector<std::uint8_t> bytes;
    if (!answer.starts_with("ok ")) return bytes;
    // `c | 0x20` turns a capital into its small letter, so 'B' and 'b' both give 11. Digits sort
    // before letters in ASCII and take the first branch.
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    bytes.reserve(answer.size() / 2);
    // Starts behind "ok " and takes two digits a byte: "ok 0aff" gives 0x0A and 0xFF. A single
    // digit left at the end is dropped.
    for (std::size_t i = 3; i + 1 < answer.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(digit(answer[i]) << 4 | digit(answer[i + 1])));
    return bytes;
}

std::vector<std::string> SimulatorProcess::Requests() const {
    std::ifstream log(folder_ + "/requests.log");
    log.seekg(skippedBytes_);
    std::vector<std::string> lines;
    // Only whole lines: the simulator writes each line at once, but a read may meet the end of
    // the file first.
    for (std::string line; std::getline(log, line) && !log.eof();)
        lines.push_back(line);
    return lines;
}

void SimulatorProcess::ClearRequests() {
    // Each line counts with its newline, so the offset lands on the first byte of the next line. A
    // last line still without its newline is not counted and appears whole in a later call.
    for (const std::string& line : Requests())
        skippedBytes_ += static_cast<std::streamoff>(line.size() + 1);
}

}  // namespace tarnix::testing
