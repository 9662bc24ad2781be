/*
 * Lists the hidraw nodes, opens one at a time and moves whole reports through it with timeouts and
 * cancellation. Enumerate fills a path list that NextPath walks; Open loads identity, capabilities
 * and input items before it publishes the file descriptor under the mutex. Read and Write register
 * with BeginTransfer, wait in WaitReady on both the node and an eventfd, and sign off with
 * EndTransfer. Close relies on that count: it signals the eventfd, waits until no transfer is left
 * and then closes the node. The mutex does not cover the parsing data, so Open must not run while
 * another thread reads it.
 */
#include "device/hid_device.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file_io.h"

namespace tarnix {
namespace {

// The largest report hidraw moves (HID_MAX_BUFFER_SIZE) plus the report ID byte we add for
// interfaces without report IDs.
constexpr std::size_t kMaxReportBytes = 4096 + 1;
constexpr std::size_t kMaxUeventBytes = 16 * 1024;

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

// "hidraw12" -> 12; nothing for other names.
std::optional<unsigned> NodeNumber(std::string_view name) {
    if (!name.starts_with("hidraw") || name.size() == 6) return std::nullopt;
    unsigned number = 0;
    const char* begin = name.data() + 6;
    const auto [end, error] = std::from_chars(begin, name.data() + name.size(), number);
    if (error != std::errc{} || end != name.data() + name.size()) return std::nullopt;
    return number;
}

// Takes bare hex digits without a 0x prefix; trailing text, an empty field or more than 32 bits
// gives nothing.
std::optional<std::uint32_t> HexField(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// HID_ID=0003:0000320F:00005000 (bus, vendor, product).
std::optional<HidAttributes> ParseHidId(std::string_view uevent) {
    constexpr std::string_view kKey = "HID_ID=";
    std::size_t at = 0;
    while (at < uevent.size()) {
        std::size_t end = uevent.find('\n', at);
        if (end == std::string_view::npos) end = uevent.size();
        const std::string_view line = uevent.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kKey)) continue;
        const std::string_view id = line.substr(kKey.size());
        const std::size_t first = id.find(':');
        const std::size_t second = id.find(':', first == std::string_view::npos ? 0 : first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
            return std::nullopt;
        const auto vendor = HexField(id.substr(first + 1, second - first - 1));
        const auto product = HexField(id.substr(second + 1));
        if (!vendor || !product) return std::nullopt;
        // The eight-digit fields are narrowed to 16 bits, 0000320F to 0x320F. HID_ID carries no
        // version, so that stays 0.
        return HidAttributes{static_cast<std::uint16_t>(*vendor),
                             static_cast<std::uint16_t>(*product), 0};
    }
    return std::nullopt;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Clamped at 0 because poll takes a negative timeout as no limit: a deadline 5 ms past would
    // otherwise wait forever. Fractions of a millisecond are cut off.
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

HidRoots HidRoots::FromEnvironment() {
    return {EnvOr("TARNIX_SYSFS_ROOT", "/sys"), EnvOr("TARNIX_DEV_ROOT", "/dev")};
}

HidDevice::HidDevice(HidRoots roots)
    : roots_(std::move(roots)), cancelFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HidDevice::~HidDevice() {
    Close();
    FreePathList();
    if (cancelFd_ >= 0) ::close(cancelFd_);
}

bool HidDevice::Enumerate() {
    FreePathList();
    const std::filesystem::path classFolder =
        std::filesystem::path(roots_.sysfs) / "class" / "hidraw";
    std::error_code error;
    std::vector<std::pair<unsigned, std::string>> nodes;
    // A machine without any HID device has no hidraw class yet: that is an empty list.
    if (std::filesystem::exists(classFolder, error)) {
        for (auto it = std::filesystem::directory_iterator(classFolder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (const auto number = NodeNumber(name)) nodes.emplace_back(*number, name);
        }
        if (error) return false;
    }
    // Sorting by number puts hidraw2 before hidraw10, which sorting by name would not.
    std::sort(nodes.begin(), nodes.end());
    for (const auto& node : nodes)
        pathList_.push_back(roots_.dev + "/" + node.second);
    hasPathList_ = true;
    return true;
}

// Hands out each path once; after the last, or without a successful Enumerate, there is nothing.
std::optional<std::string> HidDevice::NextPath() {
    if (!hasPathList_ || cursor_ >= pathList_.size()) return std::nullopt;
    return pathList_[cursor_++];
}

void HidDevice::FreePathList() {
    pathList_.clear();
    hasPathList_ = false;
    cursor_ = 0;
}

std::string HidDevice::SysfsFolderOf(const std::string& path) const {
    const std::string name = std::filesystem::path(path).filename().string();
    return roots_.sysfs + "/class/hidraw/" + name + "/device/";
}

std::optional<HidAttributes> HidDevice::SysfsAttributes(const std::string& path) const {
    const FileRead uevent = ReadFileBounded(SysfsFolderOf(path) + "uevent", kMaxUeventBytes);
    if (uevent.status != FileRead::Status::Ok) return std::nullopt;
    return ParseHidId(uevent.bytes);
}

std::optional<ReportDescriptor> HidDevice::SysfsDescriptor(const std::string& path) const {
    const FileRead file =
        ReadFileBounded(SysfsFolderOf(path) + "report_descriptor", kMaxDescriptorBytes + 1);
    if (file.status != FileRead::Status::Ok) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
    return ParseReportDescriptor({bytes, file.bytes.size()});
}

// Prefers the sysfs record and asks the node by ioctl when that is unreadable or malformed. The
// version number is 0 either way.
bool HidDevice::LoadIdentity(int fd, const std::string& path) {
    if (const auto fromSysfs = SysfsAttributes(path)) {
        attributes_ = *fromSysfs;
        return true;
    }
    hidraw_devinfo info{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) != 0) return false;
    attributes_ = {static_cast<std::uint16_t>(info.vendor),
                   static_cast<std::uint16_t>(info.product), 0};
    return true;
}

std::optional<std::vector<std::uint8_t>> HidDevice::DescriptorBytes(int fd,
                                                                    const std::string& path) const {
    const FileRead file =
        ReadFileBounded(SysfsFolderOf(path) + "report_descriptor", kMaxDescriptorBytes + 1);
    if (file.status == FileRead::Status::Ok)
        return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
    int size = 0;
    // The bound keeps the copy below inside the fixed array of hidraw_report_descriptor.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
        return std::nullopt;
    }
    hidraw_report_descriptor descriptor{};
    // HIDIOCGRDESC reads this field to know how many bytes to fill in, so it is set before the
    // call.
    descriptor.size = static_cast<std::uint32_t>(size);
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) != 0) return std::nullopt;
    return std::vector<std::uint8_t>(descriptor.value, descriptor.value + size);
}

bool HidDevice::Open(const std::string& path, HidOpenOptions options) {
    // Cancels and waits out transfers on the previous node before its data is replaced.
    Close();
    path_ = path;
    lastOpenError_ = 0;
    const int access = options.read && options.write ? O_RDWR : options.write ? O_WRONLY : O_RDONLY;
    // Nonblocking, so the time limit and the cancel signal rest in WaitReady's poll; a read that
    // finds its report already taken returns EAGAIN instead of blocking.
    const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved before another call can change errno. Failures further down leave it 0, so
        // OpenWasDenied does not take them for missing permission.
        lastOpenError_ = errno;
        return false;
    }
    const auto descriptorBytes = DescriptorBytes(fd, path);
    if (descriptorBytes) descriptor_ = ParseReportDescriptor(*descriptorBytes);
    if (!LoadIdentity(fd, path) || !descriptor_) {
        descriptor_.reset();
        ::close(fd);
        return false;
    }
    capabilities_ = CapabilitiesOf(*descriptor_);
    inputItems_ = BuildInputItems(*descriptor_);
    inputReport_.assign(capabilities_.inputReportLength, 0);
    // fd_ is set last: until then BeginTransfer refuses, so no transfer sees half-loaded parsing
    // data.
    std::lock_guard lock(mutex_);
    fd_ = fd;
    return true;
}

void HidDevice::Close() {
    std::unique_lock lock(mutex_);
    if (fd_ < 0) return;
    if (activeTransfers_ > 0) {
        // The eventfd stays readable until it is drained, so one write wakes every transfer in
        // poll, and one that begins during the wait below is cancelled too.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t signalled = ::write(cancelFd_, &one, sizeof one);
        // The wait releases the mutex, which EndTransfer needs to count down.
        idle_.wait(lock, [this] { return activeTransfers_ == 0; });
        std::uint64_t drained = 0;
        // Without this reset the signal would cancel the first transfer after the next Open.
        [[maybe_unused]] const ssize_t reset = ::read(cancelFd_, &drained, sizeof drained);
    }
    ::close(fd_);
    fd_ = -1;
    // The parsing data stays until the next Open replaces it: another thread may still be
    // reading the capabilities of the interface it just opened.
}

bool HidDevice::IsOpen() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

bool HidDevice::BeginTransfer(int& fd) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return false;
    fd = fd_;
    // While this count is above 0 Close holds back, so the number in fd cannot be reused by
    // another file during the transfer.
    ++activeTransfers_;
    return true;
}

void HidDevice::EndTransfer() {
    std::lock_guard lock(mutex_);
    if (--activeTransfers_ == 0) idle_.notify_all();
}

bool HidDevice::WaitReady(int fd, Direction direction, std::optional<int> timeoutMs) const {
    const short wanted = direction == Direction::In ? POLLIN : POLLOUT;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
    for (;;) {
        pollfd fds[2] = {{fd, wanted, 0}, {cancelFd_, POLLIN, 0}};
        // Worked out anew each round: 100 ms interrupted by a signal after 30 waits only 70 more.
        // Without a timeout, -1 waits indefinitely.
        const int wait = timeoutMs ? RemainingMs(deadline) : -1;
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;           // timeout or poll failure
        // Tested before the node, so a cancelled transfer fails even when a report is ready.
        if (fds[1].revents != 0) return false;  // cancelled
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;  // device gone
        if (fds[0].revents & wanted) return true;
    }
}

bool HidDevice::Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                     std::optional<int> timeoutMs) {
    bytesRead = 0;
    int fd = -1;
    if (!BeginTransfer(fd)) return false;
    const bool numbered = descriptor_ && descriptor_->usesReportIds;
    std::array<std::uint8_t, kMaxReportBytes> report{};  // ours: nothing lands in `buffer` late
    // hidraw delivers unnumbered reports without an ID byte, so the data goes to index 1 and byte
    // 0 stays 0: a 64-byte report yields bytesRead 65.
    const std::size_t offset = numbered ? 0 : 1;
    const std::size_t wanted = std::min(buffer.size(), report.size());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
    bool done = false;
    // A buffer without room for a data byte skips the loop and fails without reading.
    while (!done && wanted > offset) {
        const std::optional<int> left =
            timeoutMs ? std::optional<int>(RemainingMs(deadline)) : std::nullopt;
        if (!WaitReady(fd, Direction::In, left)) break;
        const ssize_t got = ::read(fd, report.data() + offset, wanted - offset);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;  // another reader was faster
        if (got <= 0) break;
        bytesRead = static_cast<std::size_t>(got) + offset;
        std::copy_n(report.begin(), bytesRead, buffer.begin());
        done = true;
    }
    EndTransfer();
    return done;
}

bool HidDevice::Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
                      std::optional<int> timeoutMs) {
    bytesWritten = 0;
    int fd = -1;
    if (!BeginTransfer(fd)) return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
    bool done = false;
    while (!done) {
        const std::optional<int> left =
            timeoutMs ? std::optional<int>(RemainingMs(deadline)) : std::nullopt;
        if (!WaitReady(fd, Direction::Out, left)) break;
        // The caller supplies the ID in byte 0, 0 for unnumbered interfaces, as hidraw expects. A
        // short count still returns true; bytesWritten tells how much went.
        const ssize_t written = ::write(fd, report.data(), report.size());
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (written < 0) break;
        bytesWritten = static_cast<std::size_t>(written);
        done = true;
    }
    EndTransfer();
    return done;
}

bool HidDevice::HungUp() const {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return true;
    // No events are asked for because poll reports errors and hang-ups regardless; the 0 timeout
    // makes it return at once.
    pollfd fds{fd_, 0, 0};
    return ::poll(&fds, 1, 0) > 0 && (fds.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

bool HidDevice::ParseInputReport(std::span<const std::uint8_t> report) {
    if (!descriptor_) return false;
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    return tarnix::ParseInputReport(*descriptor_, inputItems_, report);
}

}  // namespace tarnix
