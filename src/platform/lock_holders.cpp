/*
 * Finds out which processes hold an flock on a file and puts them into words for a message. The
 * file is identified by device and inode, which are matched against the kernel's table of locks;
 * the pids found there are then looked up by name under the same proc root. Status keeps "nobody
 * holds it" apart from "could not be found out". The root is a parameter, so the functions can
 * read from another folder laid out the same way.
 */
#include "platform/lock_holders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/text_encoding.h"

namespace tarnix {
namespace {

constexpr std::size_t kMaxLockTableBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxProcessNameBytes = 64;

// The files under /proc say they are empty: read until the end, up to `maxBytes`.
std::optional<std::string> ReadProcFile(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[4096];
    // Reaching the bound ends the loop with ok still set, so a longer file gives its first
    // maxBytes bytes and counts as read. A read error, in contrast, discards what was gathered.
    while (ok && text.size() < maxBytes) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - text.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return text;
}

// Splits at runs of blanks, so the double blanks that align the table make no empty words. The
// words are views into the line and live no longer than its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const std::size_t end = line.find(' ');
        words.push_back(line.substr(0, end));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end);
    }
    return words;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be the number: "12x" fails, and so does a value too large for the
    // type.
    return error == std::errc() && end == text.data() + text.size();
}

// "MAJOR:MINOR:INODE", the first two in hexadecimal.
std::optional<LockedFile> ParseFileId(std::string_view word) {
    const std::size_t first = word.find(':');
    // Without a first colon the search is not repeated, since npos + 1 would wrap round to 0.
    // "08:01:5678" gives major 8, minor 1 and inode 5678.
    const std::size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    LockedFile file;
    if (!ParseNumber(word.substr(0, first), file.major, 16) ||
        !ParseNumber(word.substr(first + 1, second - first - 1), file.minor, 16) ||
        !ParseNumber(word.substr(second + 1), file.inode)) {
        return std::nullopt;
    }
    return file;
}

}  // namespace

// A line is "N: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; one that waits reads
// "N: -> FLOCK ...".
std::vector<pid_t> ParseFlockHolders(std::string_view table, const LockedFile& file) {
    std::vector<pid_t> holders;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::vector<std::string_view> words = Words(table.substr(0, end));
        pid_t pid = 0;
        // In a waiting line the second word is "->", so it fails the FLOCK comparison and its
        // process is not taken for a holder. In a holder's line word 4 is the pid and word 5 the
        // file; a pid of 0 or less names no process that could be looked up.
        if (words.size() >= 6 && words[1] == "FLOCK" && ParseNumber(words[4], pid) && pid > 0) {
            const std::optional<LockedFile> locked = ParseFileId(words[5]);
            if (locked && locked->major == file.major && locked->minor == file.minor &&
                locked->inode == file.inode &&
                std::find(holders.begin(), holders.end(), pid) == holders.end()) {
                holders.push_back(pid);
            }
        }
        // The last line may lack a line end; it has been handled by now, because substr with npos
        // takes the rest.
        if (end == std::string_view::npos) break;
        table.remove_prefix(end + 1);
    }
    return holders;
}

LockHolders LockHoldersOf(const std::string& lockFile, const std::string& procRoot) {
    struct stat st {};
    if (::stat(lockFile.c_str(), &st) != 0) {
        // A lock file that does not exist has no holders, so this is a known, empty answer. Other
        // errors leave the question open and carry the reason.
        if (errno == ENOENT) return {LockHolders::Status::Known, {}, {}};
        return {LockHolders::Status::Unknown,
                {},
                "cannot look at " + lockFile + ": " + std::strerror(errno)};
    }
    const std::optional<std::string> table = ReadProcFile(procRoot + "/locks", kMaxLockTableBytes);
    if (!table) {
        return {LockHolders::Status::Unknown,
                {},
                "the kernel's table of locks (" + procRoot + "/locks) cannot be read"};
    }
    // Splits the device number into the two parts that the table prints, so the comparison is made
    // number by number and not on text.
    const LockedFile file{major(st.st_dev), minor(st.st_dev),
                          static_cast<std::uint64_t>(st.st_ino)};
    return {LockHolders::Status::Known, ParseFlockHolders(*table, file), {}};
}

// Gives an empty name when the process has ended or its entry cannot be read; DescribeProcesses
// then writes "a process" and still shows the pid.
std::string ProcessName(pid_t pid, const std::string& procRoot) {
    std::optional<std::string> name =
        ReadProcFile(procRoot + "/" + std::to_string(pid) + "/comm", kMaxProcessNameBytes);
    if (!name) return {};
    // The kernel ends the name with a line feed. It has to go before control characters are
    // replaced, or it would show as a trailing '?'.
    while (!name->empty() && name->back() == '\n')
        name->pop_back();
    // A process chooses its own name: nothing in it may steer the terminal.
    std::replace_if(
        name->begin(), name->end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return *name;
}

std::string DescribeProcesses(const std::vector<pid_t>& pids, const std::string& procRoot) {
    if (pids.empty()) return "another program";
    std::string text;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        // The last entry is joined with "and", the earlier ones with commas: "a (pid 1), b (pid 2)
        // and c (pid 3)".
        if (i > 0) text += i + 1 == pids.size() ? " and " : ", ";
        const std::string name = ProcessName(pids[i], procRoot);
        text += (name.empty() ? std::string("a process") : EscapeControls(name)) + " (pid " +
                std::to_string(pids[i]) + ")";
    }
    return text;
}

}  // namespace tarnix
