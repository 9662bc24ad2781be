// Which processes hold a lock file's advisory lock (flock), from the kernel's table of locks
// (/proc/locks): the keyboard's lock names whoever keeps it from us.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

struct LockedFile {
    unsigned major = 0;  // of the device that holds the file
    unsigned minor = 0;
    std::uint64_t inode = 0;
};

// The process ids of the FLOCK entries of `table` (the text of /proc/locks) on `file`, each once;
// entries waiting for the lock ("->") do not hold it.
std::vector<pid_t> ParseFlockHolders(std::string_view table, const LockedFile& file);

struct LockHolders {
    enum class Status { Known, Unknown };
    Status status = Status::Unknown;
    std::vector<pid_t> pids;  // with Known: every holder (empty: the lock is free)
    std::string reason;       // with Unknown: why
};

// The holders of the lock of `lockFile`, from `procRoot`/locks; a missing file is a free lock.
LockHolders LockHoldersOf(const std::string& lockFile, const std::string& procRoot = "/proc");

// The name of process `pid` (its "comm"), empty when it cannot be read.
std::string ProcessName(pid_t pid, const std::string& procRoot = "/proc");

// The processes for a person: "tarnix (pid 1234)", "tarnixctl (pid 77) and tarnix (pid 1234)",
// or "another program" when none is known. Names are escaped: they come from outside.
std::string DescribeProcesses(const std::vector<pid_t>& pids,
                              const std::string& procRoot = "/proc");

}  // namespace tarnix
