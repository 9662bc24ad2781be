// What a hidraw node does, byte for byte, as the kernel's hidraw driver does it. The same cases
// run against the simulator's FUSE nodes here and against the real kernel in the kernel test
// (TARNIX_SIM_TRANSPORT=uhid), so the two cannot drift apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/command_report.h"
#include "simulator_process.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using testing::SimulatorProcess;

// Checks hidraw nodes with plain system calls: how writes are accepted, how many reports a reader
// can queue, what fails after an unplug, and whether ioctls and sysfs agree. Descriptors opened
// through the fixture are collected and closed in TearDown, so tests never close them, even when
// an ASSERT returns early. Small helpers turn raw reads, writes and sysfs lines into values that
// can be compared. The simulator's Control commands cause events, and its request log shows what
// the keyboard took in. The last test runs the udev helper on each interface.
class HidrawNodeE2e : public ::testing::Test {
  protected:
    void SetUp() override { TARNIX_REQUIRE_SIMULATOR(sim_); }
    void TearDown() override {
        for (int fd : fds_)
            ::close(fd);
    }
    int Open(const std::string& node) {
        // O_NONBLOCK matters to ReadableReports: on an empty queue read() must fail at once
        // instead of waiting for another report.
        const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) fds_.push_back(fd);
        return fd;
    }
    // The value of one line of the node's HID device uevent ("HID_NAME" ...).
    std::string UeventValue(const std::string& node, const std::string& key) const {
        const std::string name = node.substr(node.rfind('/') + 1);
        std::ifstream in(sim_.Roots().sysfs + "/class/hidraw/" + name + "/device/uevent");
        for (std::string line; std::getline(in, line);) {
            // The "=" in the prefix stops a key from matching a longer one that starts the same
            // way. For "HID_ID=0003:..." the value begins at index 7.
            if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
        }
        return "(missing)";
    }

    SimulatorProcess sim_;
    std::vector<int> fds_;
};

// Result of write(): the byte count, or minus the error number.
long WriteResult(int fd, const std::vector<std::uint8_t>& bytes) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // Puts both outcomes in one number, such as 64 for a whole report or -EINVAL for a refusal, so
    // a table of cases can hold either.
    return n >= 0 ? static_cast<long>(n) : -static_cast<long>(errno);
}

// Command 1 opens a batch: the keyboard answers it and changes nothing.
std::vector<std::uint8_t> BeginBatchRequest() {
    const CommandReport request = BuildRequest(0x01, 16, 0);
    return {request.begin(), request.end()};
}

// Counts by consuming: the reports are gone afterwards. The loop ends on 0 or on any error, so
// callers that care about the reason must read once more and look at errno.
int ReadableReports(int fd) {
    int count = 0;
    std::array<std::uint8_t, 64> buffer{};
    while (::read(fd, buffer.data(), buffer.size()) > 0)
        ++count;
    return count;
}

TEST_F(HidrawNodeE2e, WritesAreTakenWholeAndTheKeyboardIgnoresForeignReports) {
    const int fd = Open(sim_.CommandNode());
    ASSERT_GE(fd, 0);
    // Drops whatever was logged earlier, since the final check compares the whole request list.
    sim_.ClearRequests();
    std::vector<std::uint8_t> otherId = BeginBatchRequest();
    otherId[0] = 5;
    std::vector<std::uint8_t> tooLong = BeginBatchRequest();
    tooLong.push_back(0);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        long result;
    };
    // The node judges only the length, refusing a single byte and reporting 64 or 65 for the rest.
    // Dropping a wrong report ID or an overlong report is left to the keyboard.
    for (const Case& c :
         {Case{"one byte", {4}, -EINVAL}, Case{"another report ID", otherId, 64},
          Case{"65 bytes", tooLong, 65}, Case{"the command report", BeginBatchRequest(), 64}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WriteResult(fd, c.bytes), c.result);
    }
    // Reports reach the keyboard in order: once the last one is answered, the others were seen.
    pollfd readable{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 5000), 1);
    // One byte larger than a report, so a result of 64 is the report's own length and not the
    // buffer's limit.
    std::array<std::uint8_t, 65> reply{};
    EXPECT_EQ(::read(fd, reply.data(), reply.size()), 64) << "the report ID byte leads";
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(sim_.Requests(), std::vector{testing::HexOf(BeginBatchRequest().data(), 64)});
}

TEST_F(HidrawNodeE2e, AReaderKeepsAtMost63Reports) {
    const int fd = Open(sim_.Node(1));
    ASSERT_GE(fd, 0);
    // 40 events make 80 reports, 17 more than fit. The kernel's ring has 64 slots and keeps one
    // free to tell full from empty, which leaves 63.
    for (int i = 0; i < 40; ++i)  // each event is a press and a release report
        ASSERT_EQ(sim_.Control("event 0x0401").substr(0, 2), "ok");
    EXPECT_EQ(ReadableReports(fd), 63) << "the oldest are kept, the newest dropped";
}

TEST_F(HidrawNodeE2e, AfterUnplugQueuedReportsAreReadThenEverythingFails) {
    const int events = Open(sim_.Node(1));
    // Both nodes have to be opened before the unplug, because the test is about descriptors that
    // outlive their device.
    const int commands = Open(sim_.CommandNode());
    ASSERT_GE(events, 0);
    ASSERT_GE(commands, 0);
    ASSERT_EQ(sim_.Control("event 0x0402").substr(0, 2), "ok");
    ASSERT_EQ(sim_.Control("unplug").substr(0, 2), "ok");

    pollfd hungUp{commands, POLLIN, 0};
    ASSERT_EQ(::poll(&hungUp, 1, 1000), 1);
    // poll() reports POLLERR and POLLHUP without being asked for them; comparing the masked value
    // requires both bits, not just one.
    EXPECT_EQ(hungUp.revents & (POLLERR | POLLHUP), POLLERR | POLLHUP);
    EXPECT_EQ(ReadableReports(events), 2) << "press and release were queued before";
    std::array<std::uint8_t, 64> buffer{};
    // The queue is empty by now, so this read shows the error that follows the last report: EIO,
    // whereas write and ioctl give ENODEV.
    EXPECT_EQ(::read(events, buffer.data(), buffer.size()), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(WriteResult(commands, BeginBatchRequest()), -ENODEV);
    hidraw_devinfo info{};
    EXPECT_EQ(::ioctl(commands, HIDIOCGRAWINFO, &info), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_TRUE(sim_.Node(2).empty()) << "the node is gone";
}

TEST_F(HidrawNodeE2e, SysfsRecordsAgreeWithTheNodesIoctls) {
    const std::string node = sim_.CommandNode();
    const int fd = Open(node);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(UeventValue(node, "DRIVER"), "hid-generic");
    EXPECT_EQ(UeventValue(node, "HID_ID"), "0003:0000320F:00005000");
    EXPECT_EQ(UeventValue(node, "MODALIAS"), "hid:b0003g0001v0000320Fp00005000");

    hidraw_devinfo info{};
    ASSERT_EQ(::ioctl(fd, HIDIOCGRAWINFO, &info), 0);
    EXPECT_EQ(info.bustype, 3);
    // The kernel declares vendor and product as signed 16-bit fields; the cast keeps IDs from
    // 0x8000 up from comparing as negative.
    EXPECT_EQ(static_cast<std::uint16_t>(info.vendor), 0x320F);
    EXPECT_EQ(static_cast<std::uint16_t>(info.product), 0x5000);
    std::array<char, 256> text{};
    ASSERT_GT(::ioctl(fd, HIDIOCGRAWNAME(text.size()), text.data()), 0);
    EXPECT_EQ(std::string(text.data()), UeventValue(node, "HID_NAME"));
    // Clears the name so that no part of it can remain behind the physical path read next.
    text.fill(0);
    ASSERT_GT(::ioctl(fd, HIDIOCGRAWPHYS(text.size()), text.data()), 0);
    EXPECT_EQ(std::string(text.data()), UeventValue(node, "HID_PHYS"));

    hidraw_report_descriptor descriptor{};
    // The size has to be filled in first: HIDIOCGRDESC reads it from the struct to know how many
    // bytes to copy.
    ASSERT_EQ(::ioctl(fd, HIDIOCGRDESCSIZE, &descriptor.size), 0);
    ASSERT_EQ(::ioctl(fd, HIDIOCGRDESC, &descriptor), 0);
    const std::string name = node.substr(node.rfind('/') + 1);
    std::ifstream in(sim_.Roots().sysfs + "/class/hidraw/" + name + "/device/report_descriptor",
                     std::ios::binary);
    // istreambuf_iterator takes raw bytes without skipping whitespace values. A file that cannot
    // be opened yields an empty vector and fails the comparison.
    const std::vector<std::uint8_t> fromSysfs{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(fromSysfs,
              std::vector<std::uint8_t>(descriptor.value, descriptor.value + descriptor.size));
}

// The udev helper, as udev runs it with the node's sysfs path: the command and the event
// interface are named and may be granted; the interface that carries keystrokes is "other".
TEST_F(HidrawNodeE2e, TheUdevHelperNamesOnlyTheCommandAndEventInterfaces) {
    std::vector<std::string> roles;
    for (unsigned number = 0; number <= 2; ++number) {
        const std::string node = sim_.Node(number);
        ASSERT_FALSE(node.empty()) << "interface " << number;
        const std::string name = node.substr(node.rfind('/') + 1);
        // popen() hands the line to a shell, so the quotes keep a path with spaces as one
        // argument.
        const std::string command = std::string(TARNIX_HID_INTERFACE_PATH) + " '" +
                                    sim_.Roots().sysfs + "/class/hidraw/" + name + "'";
        FILE* helper = ::popen(command.c_str(), "r");
        ASSERT_NE(helper, nullptr);
        std::array<char, 128> line{};
        const bool read = std::fgets(line.data(), line.size(), helper) != nullptr;
        // The pipe is closed before the ASSERT on the read, so a failure there cannot leave the
        // helper unreaped.
        EXPECT_EQ(::pclose(helper), 0);
        ASSERT_TRUE(read);
        roles.emplace_back(line.data());
    }
    // Sorting makes the check independent of interface order: each role must appear exactly once.
    // fgets keeps the newline, hence the "\n" in the expected strings.
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles,
              (std::vector<std::string>{"TARNIX_INTERFACE=command\n", "TARNIX_INTERFACE=event\n",
                                        "TARNIX_INTERFACE=other\n"}));
}

}  // namespace
}  // namespace tarnix
