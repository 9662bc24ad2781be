// The tarnix-sim program seen through its device nodes, sysfs records and control channels, the
// way a program finds and talks to the keyboard. Needs FUSE: skipped where it cannot mount.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "firmware/hid_interfaces.h"
#include "firmware/report.h"

namespace tarnix_sim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = 20s;  // generous: sanitizer builds on a busy machine start slowly

// Checks `condition` until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = kDeadline) {
    // The condition is tested before the clock, so it runs at least once even with a zero
    // deadline.
    const auto end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Returns the events that are set, or 0 on timeout and on a failed poll. POLLERR and POLLHUP can
// be reported without being asked for, so callers mask the bits they mean.
int PollFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(timeout.count()));
    return n <= 0 ? 0 : p.revents;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// True while the thread is asleep (state S), here: waiting in poll.
bool ThreadSleeps(pid_t tid) {
    const std::string stat = ReadText("/proc/self/task/" + std::to_string(tid) + "/stat");
    // The line reads "tid (name) S ...", and the name may itself contain a parenthesis. The search
    // therefore runs from the end, and the state letter sits two characters after the last one.
    const auto paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
}

// Polls `fd` on another thread, waits until that thread sleeps in the poll, then runs `action`.
// Returns the events the poll woke up with. A poll that the node never wakes would still end at
// its own timeout (the kernel polls once more then), so the wake must come well before it.
int PollWokenBy(int fd, const std::function<void()>& action) {
    // Stays 0 until the thread has stored its ID, which tells the waiter below that there is a
    // thread to look up. The captured locals outlive the thread because the future from std::async
    // waits for it when destroyed.
    std::atomic<pid_t> tid{0};
    auto woken = std::async(std::launch::async, [&] {
        tid = gettid();
        // 60 s against the 20 s allowed for the wake below, so a poll that merely timed out cannot
        // pass for one that was woken.
        return PollFor(fd, POLLIN, 3 * kDeadline);
    });
    EXPECT_TRUE(WaitFor([&] { return tid != 0 && ThreadSleeps(tid); }));
    // Runs on the calling thread, after the other one was seen asleep, so the event has to wake a
    // poll already in progress.
    action();
    if (woken.wait_for(kDeadline) != std::future_status::ready) {
        ADD_FAILURE() << "the poll was not woken";
        return 0;
    }
    return woken.get();
}

// One running tarnix-sim with its standard input and output.
class SimProcess {
  public:
    ~SimProcess() { Kill(); }

    // Starts the program; false when it ended or did not say "ready" (its error output in `why`).
    bool Start(const std::vector<std::string>& args, const fs::path& error_file, std::string& why) {
        int in[2], out[2];
        // Close-on-exec keeps the parent's pipe ends out of the program. If it inherited the write
        // end of its own input, it would not see end of input when the test closes its copy. The
        // copies made by dup2 do not carry the flag.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv = {const_cast<char*>(TARNIX_SIM_PROGRAM)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(TARNIX_SIM_PROGRAM, argv.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers copied from the test process.
            _exit(127);
        }
        // The child's ends are closed here so that reading its output reports end of file once it
        // exits, instead of waiting out the deadline.
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        // A pidfd turns readable when the process ends, which gives Wait() a timeout that plain
        // waitpid does not have.
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        const std::string first = ReadLine();
        if (first == "ready") return true;
        // Waits for the end first, so that the error file is complete when it is read.
        Wait();
        why = ReadText(error_file);
        return false;
    }

    // One control line on standard input and its answer on standard output.
    std::string Send(const std::string& line) {
        const std::string text = line + "\n";
        if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
        return ReadLine();
    }

    void Signal(int sig) const { kill(pid_, sig); }
    // May be called repeatedly: the descriptor is set to -1, so Kill() does not close the same
    // number again.
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }

    // The exit status, or -1 when the process did not end in time.
    int Wait() {
        // Once the process is reaped, later calls return the remembered status. That lets a test
        // call Wait() and TearDown() still call Stop().
        if (pid_ <= 0) return exit_status_;
        if (PollFor(pidfd_, POLLIN, kDeadline) == 0) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // Death by signal is reported the way shells do it: SIGKILL, number 9, gives 137.
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_status_;
    }

    // Ends it the way its users do: end of standard input.
    int Stop() {
        CloseInput();
        const int status = Wait();
        // After a normal end this only closes the descriptors, which readies the object for
        // another Start(). If Wait() ran out of time it also ends the process, and the -1 is still
        // returned.
        Kill();
        return status;
    }

  private:
    std::string ReadLine() {
        // The end time is fixed once, so output that trickles in without a newline cannot stretch
        // the wait.
        const auto end = Clock::now() + kDeadline;
        while (true) {
            if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                // Bytes after the newline stay in the buffer for the next call, since one read may
                // bring several lines.
                buffer_.erase(0, newline + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left <= 0ms || PollFor(out_, POLLIN, left) == 0) return {};
            char chunk[65536];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // Collects the killed child so that it does not remain as a zombie; pid_ = -1 then
            // keeps it from being waited for twice.
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        for (int* fd : {&in_, &out_, &pidfd_}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, pidfd_ = -1;
    int exit_status_ = -1;
    std::string buffer_;
};

// Has to be a real handler although it does nothing: a signal set to SIG_IGN would not interrupt a
// blocked read.
void IgnoreSignal(int) {}

class SimNodes : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/fuse is not usable here";
        char pattern[] = "/tmp/tarnix-sim-nodes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // One level below the temporary directory, so the error output and the state file stay
        // outside the directory handed to the simulator.
        dir_ = root_ / "keyboard";
        // Writing to a simulator that has ended then fails with EPIPE instead of killing the test
        // process.
        signal(SIGPIPE, SIG_IGN);
    }

    void TearDown() override {
        for (int fd : fds_)
            close(fd);
        // The simulator has to end before the tree is removed, because its device directory is a
        // mount inside it. After a skipped SetUp() there is no process, and root_ is empty, so
        // nothing is removed.
        sim_.Stop();
        if (!root_.empty()) fs::remove_all(root_);
    }

    // Starts the simulator; the test is skipped when FUSE cannot be mounted here.
    void Launch(std::vector<std::string> args = {}) {
        // The directory comes first on the command line, followed by the options of the test.
        args.insert(args.begin(), dir_.string());
        std::string why;
        if (!sim_.Start(args, root_ / "stderr", why)) {
            if (why.find("cannot mount") != std::string::npos) GTEST_SKIP() << why;
            FAIL() << "tarnix-sim did not start: " << why;
        }
    }

    fs::path Node(int n) const { return dir_ / "dev" / ("hidraw" + std::to_string(n)); }

    // On failure it returns -1 with errno still set by open, which tests check. Descriptors that
    // opened are closed by TearDown(), so a test that closes one itself must also take it out of
    // fds_.
    int Open(int n, int flags = O_RDWR) {
        const int fd = open(Node(n).c_str(), flags | O_CLOEXEC);
        if (fd >= 0) fds_.push_back(fd);
        return fd;
    }

    static void Send(int fd, const Report& request) {
        ASSERT_EQ(write(fd, request.data(), request.size()), 64) << std::strerror(errno);
    }

    // One read takes one report, so replies must be received in the order they were caused; an
    // earlier one left in the queue would come out here instead.
    static Report Receive(int fd) {
        Report reply{};
        EXPECT_TRUE(PollFor(fd, POLLIN, kDeadline) & POLLIN) << "no reply";
        EXPECT_EQ(read(fd, reply.data(), reply.size()), 64);
        return reply;
    }

    // Opens a connection of its own for each line and changes no member, so several threads can
    // call it at once.
    std::string Control(const std::string& line) const {
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path holds 108 bytes on Linux. The short directory name under /tmp keeps the whole
        // path at 45 characters.
        std::strcpy(address.sun_path, (dir_ / "control").c_str());
        if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(s);
            return "connect failed";
        }
        const std::string text = line + "\n";
        send(s, text.data(), text.size(), MSG_NOSIGNAL);
        std::string answer;
        char c;
        // Stops at the newline, at a closed connection or at the deadline; in the last two cases
        // the part received so far is returned.
        while (PollFor(s, POLLIN, kDeadline) && recv(s, &c, 1, 0) == 1 && c != '\n')
            answer += c;
        close(s);
        return answer;
    }

    fs::path root_, dir_;
    SimProcess sim_;
    std::vector<int> fds_;
};

TEST_F(SimNodes, StatusReadIsAnsweredThroughTheCommandNode) {
    Launch({"--firmware", "0x0123", "--profile", "1"});
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    // The helper only polls, so the reply is still queued for Receive().
    EXPECT_TRUE(PollWokenBy(fd, [&] { Send(fd, MakeCommandReport(3, 44, 0)); }) & POLLIN);
    const Report reply = Receive(fd);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(reply[ReportField::kCommand], 3);
    EXPECT_EQ(reply[ReportField::kLength], 44);
    EXPECT_EQ(reply[ReportField::kStatus], 0);
    // The firmware number is sent low byte first, so 0x0123 arrives as 23 01; the byte after it is
    // the profile.
    EXPECT_EQ(reply[ReportField::kPayload + 8], 0x23);
    EXPECT_EQ(reply[ReportField::kPayload + 9], 0x01);
    EXPECT_EQ(reply[ReportField::kPayload + 10], 1);
}

TEST_F(SimNodes, NothingPendingMeansNotReadable) {
    Launch();
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PollFor(fd, POLLIN, 50ms), 0);
    // O_NONBLOCK belongs to this open file alone; the first one still blocks.
    const int nonblocking = Open(2, O_RDWR | O_NONBLOCK);
    char buffer[64];
    EXPECT_EQ(read(nonblocking, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EAGAIN);
    // Writable all the same, as a hidraw node always is.
    EXPECT_EQ(PollFor(fd, POLLOUT, 0ms), POLLOUT);
}

TEST_F(SimNodes, EveryOpenFileSeesEveryReportWholeOrCut) {
    Launch();
    const int a = Open(2);
    // Both files are open before the request goes out, and b, which never writes, must get the
    // reply as well: each open file has its own queue.
    const int b = Open(2, O_RDONLY);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Send(a, MakeCommandReport(3, 44, 0));
    const Report whole = Receive(a);
    ASSERT_TRUE(PollFor(b, POLLIN, kDeadline) & POLLIN);
    // Smaller than a report on purpose, to show that a read returns the first bytes and drops the
    // rest rather than keeping it for the next read.
    std::uint8_t part[10];
    EXPECT_EQ(read(b, part, sizeof part), 10);
    EXPECT_TRUE(std::equal(part, part + 10, whole.begin()));
    // The cut read used the report up.
    EXPECT_EQ(PollFor(b, POLLIN, 0ms), 0);
    EXPECT_EQ(PollFor(a, POLLIN, 0ms), 0);
}

TEST_F(SimNodes, WritesFollowTheCommandInterfacesReportFormat) {
    Launch();
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        ssize_t result;  // the byte count, or -1 with `error`
        int error;
    };
    std::vector<std::uint8_t> other_id(64, 0);
    other_id[0] = 5;
    // As the kernel does, only a report shorter than two bytes is refused; the keyboard ignores
    // what is not its command report.
    const Case cases[] = {
        {"another report ID", other_id, 64, 0},
        {"one byte", {4}, -1, EINVAL},
        {"65 bytes", std::vector<std::uint8_t>(65, 4), 65, 0},
    };
    for (const Case& c : cases) {
        // A successful write does not reset errno, so it is cleared for each case to make the
        // comparison with 0 meaningful.
        errno = 0;
        EXPECT_EQ(write(fd, c.bytes.data(), c.bytes.size()), c.result) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    EXPECT_EQ(PollFor(fd, POLLIN, 50ms), 0) << "an ignored report was answered";

    // A short report is padded with zeros: 04 01 00 01 is command 1 with its checksum.
    const std::uint8_t begin[] = {4, 1, 0, 1};
    ASSERT_EQ(write(fd, begin, sizeof begin), 4);
    const Report reply = Receive(fd);
    EXPECT_EQ(reply[ReportField::kCommand], 1);
    EXPECT_EQ(reply[ReportField::kStatus], 0);

    // The other interfaces take output reports and ignore them.
    const int keyboard = Open(0);
    // On an interface without report IDs the first byte written to a hidraw node is 0 and not part
    // of the data, so this is one byte of LED state.
    const std::uint8_t leds[] = {0, 2};
    EXPECT_EQ(write(keyboard, leds, sizeof leds), 2);

    const auto log = ReadText(dir_ / "requests.log");
    Report padded{};
    std::copy(std::begin(begin), std::end(begin), padded.begin());
    // Comparing the whole log shows that the ignored writes and the LED report left no line, and
    // that the short request was logged in its padded form.
    EXPECT_EQ(log, ToHex(padded) + "\n");
}

TEST_F(SimNodes, EventsArriveOnTheEventNodeAndWakeItsPoller) {
    Launch();
    const int events = Open(1, O_RDONLY);
    const int commands = Open(2);
    ASSERT_GE(events, 0);
    EXPECT_TRUE(PollWokenBy(events, [&] { EXPECT_EQ(Control("event 0x0401"), "ok"); }) & POLLIN);
    std::uint8_t report[8];
    // The buffer is larger than the report, so the count of 3 shows the true size: the ID and a
    // 16-bit usage, low byte first, 0x0401 as 01 04.
    ASSERT_EQ(read(events, report, sizeof report), 3);
    EXPECT_EQ(report[0], 3);
    EXPECT_EQ(report[1], 0x01);
    EXPECT_EQ(report[2], 0x04);
    // A single event command yields two reports, the usage and then zero, which tells the host
    // that the key was released.
    ASSERT_EQ(read(events, report, sizeof report), 3);
    EXPECT_EQ(report[1], 0);
    EXPECT_EQ(report[2], 0);
    EXPECT_EQ(PollFor(commands, POLLIN, 0ms), 0);
}

TEST_F(SimNodes, InterruptedReadFailsWithEintr) {
    Launch();
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    struct sigaction action {};
    action.sa_handler = &IgnoreSignal;  // no SA_RESTART
    sigaction(SIGUSR1, &action, nullptr);
    std::promise<int> result;
    auto done = result.get_future();
    std::thread reader([&] {
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // errno is per thread, so it is read here and handed over through the promise.
        result.set_value(n < 0 ? errno : 0);
    });
    // The signal may come before the read blocks; keep sending until the read gives up.
    const auto end = Clock::now() + kDeadline;
    while (done.wait_for(20ms) != std::future_status::ready && Clock::now() < end) {
        pthread_kill(reader.native_handle(), SIGUSR1);
    }
    ASSERT_EQ(done.wait_for(0ms), std::future_status::ready);
    reader.join();
    EXPECT_EQ(done.get(), EINTR);
    // The file still works afterwards.
    Send(fd, MakeCommandReport(1, 0, 0));
    EXPECT_EQ(Receive(fd)[ReportField::kCommand], 1);
}

TEST_F(SimNodes, UnplugKillsOpenFilesAndRemovesTheEntries) {
    Launch();
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    const int polled = Open(2, O_RDONLY);
    // This read may start before or after the unplug. Both ways give EIO, since a read on a file
    // that outlived the keyboard fails the same way.
    auto blocked = std::async(std::launch::async, [fd] {
        char buffer[64];
        return read(fd, buffer, sizeof buffer) < 0 ? errno : 0;
    });
    const int events = PollWokenBy(polled, [&] { EXPECT_EQ(sim_.Send("unplug"), "ok"); });
    // The poll asked only for POLLIN, yet both error bits must be set.
    EXPECT_EQ(events & (POLLERR | POLLHUP), POLLERR | POLLHUP);
    ASSERT_EQ(blocked.wait_for(kDeadline), std::future_status::ready);
    EXPECT_EQ(blocked.get(), EIO);

    EXPECT_EQ(PollFor(fd, POLLIN, 0ms) & (POLLERR | POLLHUP), POLLERR | POLLHUP);
    const Report request = MakeCommandReport(1, 0, 0);
    // Writes and ioctls fail with ENODEV, whereas reads fail with EIO.
    EXPECT_EQ(write(fd, request.data(), request.size()), -1);
    EXPECT_EQ(errno, ENODEV);
    hidraw_devinfo info{};
    EXPECT_EQ(ioctl(fd, HIDIOCGRAWINFO, &info), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_EQ(Open(2), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(fs::is_empty(dir_ / "dev"));
    EXPECT_TRUE(fs::is_empty(dir_ / "sys/class/hidraw"));
    // The control channel keeps working without a keyboard, but an event then has no node to go to
    // and is refused.
    EXPECT_EQ(sim_.Send("event 0x0401").substr(0, 5), "error");

    EXPECT_EQ(sim_.Send("plug"), "ok");
    // Plugging in creates new nodes that need a new open; the old descriptor is not revived.
    const int again = Open(2);
    ASSERT_GE(again, 0);
    Send(again, MakeCommandReport(1, 0, 0));
    EXPECT_EQ(Receive(again)[ReportField::kStatus], 0);
    char buffer[64];
    EXPECT_EQ(read(fd, buffer, sizeof buffer), -1) << "a file from before stays dead";
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(fs::exists(dir_ / "sys/class/hidraw/hidraw2/device/uevent"));
}

TEST_F(SimNodes, FaultUnplugTakesTheKeyboardAwayMidTransfer) {
    Launch();
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    // The count covers the failing request: the first one is answered, and the second takes the
    // keyboard away.
    EXPECT_EQ(sim_.Send("fault unplug 2"), "ok");
    Send(fd, MakeCommandReport(1, 0, 0));
    EXPECT_EQ(Receive(fd)[ReportField::kStatus], 0);
    Send(fd, MakeCommandReport(3, 44, 0));  // the write itself goes out
    char buffer[64];
    EXPECT_EQ(read(fd, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(fs::exists(Node(2)));
}

TEST_F(SimNodes, LostAndLateReplies) {
    Launch();
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Control("fault noreply 1"), "ok");
    Send(fd, MakeCommandReport(1, 0, 0));
    // A lost reply can only be shown by waiting a while and seeing nothing.
    EXPECT_EQ(PollFor(fd, POLLIN, 100ms), 0);

    EXPECT_EQ(Control("fault late 1000"), "ok");
    Send(fd, MakeCommandReport(2, 0, 0));
    // Nothing may be there right after the write; Receive() then gets the reply, so it was delayed
    // and not lost. Its command is 2, which also shows that the reply to command 1 was dropped
    // rather than held back.
    EXPECT_EQ(PollFor(fd, POLLIN, 0ms), 0);
    EXPECT_EQ(Receive(fd)[ReportField::kCommand], 2);

    EXPECT_EQ(Control("latency 0"), "ok");
    Send(fd, MakeCommandReport(13, 0, 0));
    // With a zero timeout this passes only if the reply is queued by the time the write returns.
    EXPECT_EQ(PollFor(fd, POLLIN, 0ms), POLLIN) << "latency 0 answers at once";
}

TEST_F(SimNodes, IoctlsDescribeEachInterface) {
    Launch();
    for (HidInterface which : kAllInterfaces) {
        SCOPED_TRACE(NodeName(which));
        const int fd = Open(static_cast<int>(InterfaceNumber(which)), O_RDONLY);
        ASSERT_GE(fd, 0);
        hidraw_devinfo info{};
        ASSERT_EQ(ioctl(fd, HIDIOCGRAWINFO, &info), 0);
        EXPECT_EQ(info.bustype, 3u);
        // The kernel declares both IDs as signed 16-bit numbers; the cast keeps IDs from 0x8000 up
        // from comparing as negative.
        EXPECT_EQ(static_cast<std::uint16_t>(info.vendor), 0x320F);
        EXPECT_EQ(static_cast<std::uint16_t>(info.product), 0x5000);
        int size = 0;
        ASSERT_EQ(ioctl(fd, HIDIOCGRDESCSIZE, &size), 0);
        const auto expected = ReportDescriptor(which);
        ASSERT_EQ(static_cast<std::size_t>(size), expected.size());
        hidraw_report_descriptor descriptor{};
        // HIDIOCGRDESC reads this field to learn how many bytes to copy, so it must be filled in
        // before the call.
        descriptor.size = static_cast<__u32>(size);
        ASSERT_EQ(ioctl(fd, HIDIOCGRDESC, &descriptor), 0);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), descriptor.value));
        // The same bytes as the sysfs record.
        const auto sysfs =
            ReadText(dir_ / "sys/class/hidraw" / NodeName(which) / "device/report_descriptor");
        EXPECT_EQ(std::vector<std::uint8_t>(sysfs.begin(), sysfs.end()),
                  std::vector<std::uint8_t>(expected.begin(), expected.end()));
        char name[256] = {};
        // On success this ioctl returns the length of the name instead of 0.
        EXPECT_GT(ioctl(fd, HIDIOCGRAWNAME(sizeof name), name), 0);
        EXPECT_EQ(std::string(name), HidName());
    }
}

TEST_F(SimNodes, CompactVariantIdentifiesAsProductZero) {
    Launch({"--product", "0"});
    const auto uevent = ReadText(dir_ / "sys/class/hidraw/hidraw2/device/uevent");
    EXPECT_NE(uevent.find("HID_ID=0003:0000320F:00000000\n"), std::string::npos) << uevent;
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    hidraw_devinfo info{};
    ASSERT_EQ(ioctl(fd, HIDIOCGRAWINFO, &info), 0);
    EXPECT_EQ(info.product, 0);
    // The default key block ends at 378.
    Send(fd, MakeCommandReport(15, 56, 322));
    EXPECT_EQ(Receive(fd)[ReportField::kStatus], 0);
    Send(fd, MakeCommandReport(15, 56, 378));
    EXPECT_EQ(Receive(fd)[ReportField::kStatus], 0xFF);
}

TEST_F(SimNodes, BootModeLeavesAndComesBack) {
    Launch();
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    // Filled in byte by byte rather than with MakeCommandReport(), unlike the other requests here.
    Report boot{};
    boot[0] = 4;
    boot[3] = 0xEE;
    boot[4] = 0xEE;
    Send(fd, boot);
    char buffer[64];
    EXPECT_EQ(read(fd, buffer, sizeof buffer), -1) << "no reply, the keyboard left";
    EXPECT_EQ(errno, EIO);
    // The keyboard comes back by itself after a while, without a plug command, so the test polls
    // for the node.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Node(2)); })) << "the keyboard did not return";
    EXPECT_TRUE(fs::exists(dir_ / "sys/class/hidraw/hidraw2/device/uevent"));
    const int again = Open(2);
    ASSERT_GE(again, 0);
    Send(again, MakeCommandReport(3, 44, 0));
    EXPECT_EQ(Receive(again)[ReportField::kStatus], 0);
}

TEST_F(SimNodes, StartsUnpluggedUntilPlugged) {
    Launch({"--unplugged"});
    EXPECT_TRUE(fs::is_empty(dir_ / "dev"));
    EXPECT_TRUE(fs::is_empty(dir_ / "sys/class/hidraw"));
    // The control socket has to accept commands while there is no device node at all.
    EXPECT_EQ(Control("plug"), "ok");
    EXPECT_TRUE(fs::exists(Node(0)));
    EXPECT_TRUE(fs::exists(dir_ / "sys/class/hidraw/hidraw0/device/uevent"));
}

TEST_F(SimNodes, ControlSocketServesSeveralClients) {
    Launch();
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 4; ++i) {
        // All four are started before the first answer is collected, so their connections can
        // overlap.
        answers.push_back(
            std::async(std::launch::async, [this] { return Control("dump status"); }));
    }
    for (auto& answer : answers) {
        const std::string text = answer.get();
        // "ok " is 3 characters, and 44 status bytes at two hex digits each are 88.
        EXPECT_EQ(text.size(), 3u + 88u) << text;
        EXPECT_EQ(text.substr(0, 3), "ok ");
    }
}

TEST_F(SimNodes, StateFileKeepsTheKeyboardsMemory) {
    const std::string state = (root_ / "keyboard.state").string();
    Launch({"--state", state});
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    const std::vector<std::uint8_t> mode = {12};
    // Writes one byte, 12, at offset 42; the dump after the restart shows it as 0c.
    Send(fd, MakeCommandReport(6, 1, 42, mode));
    EXPECT_EQ(Receive(fd)[ReportField::kStatus], 0);
    EXPECT_EQ(sim_.Send("set profile 2"), "ok");
    close(fd);
    // Emptied because the descriptor is already closed: TearDown() would otherwise close that
    // number again, when it may belong to another file.
    fds_.clear();
    ASSERT_EQ(sim_.Stop(), 0);

    Launch({"--state", state});
    EXPECT_EQ(sim_.Send("dump lighting 1").substr(0, 5), "ok 0c");
    // Skips "ok " and ten bytes of two digits each, which leads to status byte 10, the profile.
    EXPECT_EQ(sim_.Send("dump status").substr(3 + 20, 2), "02");

    // A damaged file is ignored with a warning, and the keyboard starts from its factory state.
    ASSERT_EQ(sim_.Stop(), 0);
    { std::ofstream(state, std::ios::binary | std::ios::trunc) << "garbage"; }
    Launch({"--state", state});
    EXPECT_EQ(sim_.Send("dump lighting 1").substr(0, 5), "ok 05");
    // Each start truncates the error file, so the warning must come from this last run.
    EXPECT_NE(ReadText(root_ / "stderr").find("warning"), std::string::npos);
}

TEST_F(SimNodes, TerminationUnmountsAndCleansUp) {
    Launch();
    // Left open across the signal, so the shutdown has to succeed while a program still holds a
    // node.
    const int fd = Open(2);
    ASSERT_GE(fd, 0);
    sim_.Signal(SIGTERM);
    // Status 0 means the program handled the signal; being killed by SIGTERM would give 128 + 15 =
    // 143.
    EXPECT_EQ(sim_.Wait(), 0);
    const std::string mounts = ReadText("/proc/self/mounts");
    EXPECT_EQ(mounts.find((dir_ / "dev").string()), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "dev"));
    EXPECT_FALSE(fs::exists(dir_ / "sys"));
    EXPECT_FALSE(fs::exists(dir_ / "control"));
    // The request log is the one item meant to survive, so that it can be read after the run.
    EXPECT_TRUE(fs::exists(dir_ / "requests.log"));
}

}  // namespace
}  // namespace tarnix_sim
