/*
 * Lets a thread sleep until a hidraw device may have come or gone. Three descriptors feed one poll
 * in Wait: inotify watches on the device and sysfs folders, a netlink socket for uevents, and an
 * eventfd that Interrupt writes to from another thread. The drain functions empty a ready source
 * and say whether anything in it concerned hidraw, and Wait goes back to sleep if nothing did. A
 * source that could not be opened stays at -1, and the others carry on without it.
 */
#include "device/device_change_watch.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tarnix {
namespace {

using Clock = std::chrono::steady_clock;

// The kernel's own events, and udev's once it has handled them (rights set, links made).
constexpr std::uint32_t kKernelEvents = 1;
constexpr std::uint32_t kUdevEvents = 2;
constexpr std::string_view kHidrawSubsystem = "SUBSYSTEM=hidraw";

int OpenUeventSocket() {
    const int fd =
        ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelEvents | kUdevEvents;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// "add@/x", NUL, "SUBSYSTEM=hidraw", NUL matches at its second field; "SUBSYSTEM=hidraw2" would
// not. A last field without a NUL is still checked, because the end is capped at the text's size.
bool UeventConcernsHidraw(std::span<const std::uint8_t> message) {
    const std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
    // Fields are separated by NUL bytes; the subsystem must be a whole field.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        if (text.substr(start, end - start) == kHidrawSubsystem) return true;
        start = end + 1;
    }
    return false;
}

DeviceChangeWatch::DeviceChangeWatch(HidRoots roots)
    : roots_(std::move(roots)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      uevents_(OpenUeventSocket()),
      interrupt_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    AddMissingWatches();
}

DeviceChangeWatch::~DeviceChangeWatch() {
    for (const int fd : {inotify_, uevents_, interrupt_})
        if (fd >= 0) ::close(fd);
}

// Retries only the watches that are still -1, so it is cheap to call before every wait. A folder
// that doesn't exist yet is picked up by a later call.
void DeviceChangeWatch::AddMissingWatches() {
    if (inotify_ < 0) return;
    if (devWatch_ < 0) {
        devWatch_ = ::inotify_add_watch(
            inotify_, roots_.dev.c_str(),
            IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
    }
    if (classWatch_ < 0) {
        const std::string folder = roots_.sysfs + "/class/hidraw";
        classWatch_ =
            ::inotify_add_watch(inotify_, folder.c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
    }
}

bool DeviceChangeWatch::Watching() {
    AddMissingWatches();
    // The class folder alone isn't enough: the uevent socket or the device folder must be watched
    // as well. Otherwise the caller should keep to its shorter polling interval.
    return classWatch_ >= 0 && (uevents_ >= 0 || devWatch_ >= 0);
}

DeviceChangeWatch::Wake DeviceChangeWatch::Wait(std::chrono::milliseconds timeout) {
    // Fixed once, so a stream of unrelated events can't prolong the wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    while (true) {
        AddMissingWatches();
        // Rounded up: 0.4 ms left becomes 1, where rounding down would give 0 and make the loop
        // spin until the deadline.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        std::array<pollfd, 3> fds{
            {{interrupt_, POLLIN, 0}, {inotify_, POLLIN, 0}, {uevents_, POLLIN, 0}}};
        // A negative timeout would make poll wait without end, so a deadline already passed counts
        // as 0. Entries with a negative descriptor are ignored by poll.
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(left, 0)));
        if (ready < 0 && errno != EINTR) return Wake::TimedOut;
        // Checked ahead of the device events, so a stop wins over a change. The eventfd isn't read
        // here and stays readable, which makes later calls return Interrupted at once.
        if ((fds[0].revents & POLLIN) != 0) return Wake::Interrupted;
        bool changed = false;
        if (fds[1].revents != 0) changed = DrainInotify() || changed;
        if (fds[2].revents != 0) changed = DrainUevents() || changed;
        if (changed) return Wake::Changed;
        if (Clock::now() >= deadline) return Wake::TimedOut;
    }
}

void DeviceChangeWatch::Interrupt() {
    const std::uint64_t one = 1;
    const ssize_t written = ::write(interrupt_, &one, sizeof one);
    static_cast<void>(written);
}

bool DeviceChangeWatch::DrainInotify() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    bool changed = false;
    while (true) {
        const ssize_t got = ::read(inotify_, buffer.data(), buffer.size());
        // The descriptor doesn't block, so an emptied queue ends the loop here with an error
        // instead of hanging the thread.
        if (got <= 0) return changed;
        std::size_t at = 0;
        while (at + sizeof(inotify_event) <= static_cast<std::size_t>(got)) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const std::size_t nameAt = at + sizeof event;
            // Makes sure the name lies within the bytes read before it is looked at.
            if (event.len > static_cast<std::size_t>(got) - nameAt) break;
            // The kernel pads names with NULs, so event.len can exceed the name's real length.
            const std::string_view name(buffer.data() + nameAt,
                                        ::strnlen(buffer.data() + nameAt, event.len));
            if ((event.mask & IN_IGNORED) != 0) {
                // The folder went away (a simulator stopped): watch it again once it is back.
                if (event.wd == devWatch_) devWatch_ = -1;
                if (event.wd == classWatch_) classWatch_ = -1;
                changed = true;
            }
            // After an overflow events are missing from the queue, so a change is assumed.
            if ((event.mask & IN_Q_OVERFLOW) != 0 || StartsWith(name, "hidraw")) changed = true;
            at = nameAt + event.len;
        }
    }
}

bool DeviceChangeWatch::DrainUevents() {
    std::array<std::uint8_t, 8192> buffer{};
    bool changed = false;
    while (true) {
        // With MSG_TRUNC the result is the message's full length, even beyond the buffer.
        const ssize_t got = ::recv(uevents_, buffer.data(), buffer.size(), MSG_TRUNC);
        if (got < 0) {
            // Events were lost for want of room: anything may have happened.
            if (errno == ENOBUFS) changed = true;
            if (errno == EINTR || errno == ENOBUFS) continue;
            return changed;
        }
        // A message of 9000 bytes leaves 8192 to search; as the lost part might have named hidraw,
        // the next line counts it as a change.
        const std::size_t length = std::min(static_cast<std::size_t>(got), buffer.size());
        if (static_cast<std::size_t>(got) > buffer.size()) changed = true;
        if (UeventConcernsHidraw(std::span(buffer).first(length))) changed = true;
    }
}

}  // namespace tarnix
