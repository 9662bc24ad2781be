/*
 * Plugs and unplugs a simulated keyboard by writing create and destroy events to three open uhid
 * descriptors, one per interface. Start opens them and launches the Serve thread, which polls them
 * and passes each event to Handle; SetPresent and DeliverInput write to the same descriptors from
 * the caller's side. The flag present_ is shared between both sides and guarded by lock_, which
 * SetPresent and DeliverInput don't take themselves: Shutdown holds it around SetPresent, and
 * other callers must do likewise. Start has to succeed before the keyboard can be made present,
 * and Shutdown undoes everything.
 */
#include "uhid_transport.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace tarnix_sim {

namespace fs = std::filesystem;

namespace {

// Under software emulation the kernel may take a while to bind the new devices.
constexpr std::chrono::seconds kNodesDeadline{10};
constexpr std::chrono::milliseconds kNodesPollInterval{5};
constexpr std::uint32_t kDeviceVersion = 0x0100;
constexpr std::size_t kMaxUevent = 4096;

// Cuts text that is too long so that the terminating zero still fits: a 128-byte field takes at
// most 127 characters. The capacity must be at least 1, or the subtraction wraps around.
void CopyText(std::uint8_t* to, std::size_t capacity, const std::string& text) {
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(to, text.data(), length);
    to[length] = 0;
}

// Reads at most kMaxUevent bytes and trims the string to what arrived. A file that can't be opened
// gives an empty string, which NodeIsInterface then takes as no match.
std::string ReadSmallFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(kMaxUevent, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Does this hidraw node belong to the given interface of the simulated keyboard?
bool NodeIsInterface(const std::string& uevent, HidInterface which) {
    // The newline in each search string makes the value match to its end, so that a longer value
    // that merely begins the same isn't taken for this interface.
    return uevent.find("HID_NAME=" + HidName() + "\n") != std::string::npos &&
           uevent.find("HID_PHYS=" + HidPhys(which) + "\n") != std::string::npos;
}

}  // namespace

UhidTransport::UhidTransport(std::mutex& lock, TransportListener& listener,
                             std::uint16_t product_id, std::string uhid_path,
                             std::string sysfs_root, std::string dev_root)
    : lock_(lock),
      listener_(listener),
      product_id_(product_id),
      uhid_path_(std::move(uhid_path)),
      sysfs_root_(std::move(sysfs_root)),
      dev_root_(std::move(dev_root)) {}

UhidTransport::~UhidTransport() {
    Shutdown();
}

// On failure the descriptors opened so far stay in fds_ until Shutdown closes them. The thread
// starts last, because Serve reads fds_ and stop_fd_ without a lock.
bool UhidTransport::Start(std::string& why) {
    for (int& fd : fds_) {
        fd = open(uhid_path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            why = uhid_path_ + ": " + std::strerror(errno) +
                  (errno == ENOENT ? " (load the uhid module: modprobe uhid)" : "");
            return false;
        }
    }
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_fd_ < 0) {
        why = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Can be called again, as the destructor does: by then present_ is false, the thread is no longer
// joinable and the descriptors are -1.
void UhidTransport::Shutdown() {
    {
        // The lock is released before the join below. Serve may be waiting for it in Handle, and
        // joining while holding it would deadlock.
        std::lock_guard lock(lock_);
        std::string ignored;
        SetPresent(false, ignored);
    }
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // Makes stop_fd_ readable, which wakes the poll in Serve that otherwise waits without a
        // timeout.
        const ssize_t written = write(stop_fd_, &one, sizeof one);
        (void)written;
        thread_.join();
    }
    // Closed only after the join, so that Serve never polls a descriptor that is already closed.
    for (int& fd : fds_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (stop_fd_ >= 0) close(stop_fd_);
    stop_fd_ = -1;
}

bool UhidTransport::SetPresent(bool present, std::string& why) {
    if (present == present_) return true;
    if (!present) {
        present_ = false;
        for (HidInterface which : kAllInterfaces)
            Destroy(which);
        return true;
    }
    // One after the other, each once its node is there: the kernel binds new devices on worker
    // threads, and the nodes are to be numbered in interface order as the USB keyboard's are.
    present_ = true;
    // present_ is already true here, so the nested SetPresent(false) on failure doesn't return
    // early but destroys all three devices, including those never created. It gets its own string,
    // which keeps the reason in `why` for the caller.
    for (HidInterface which : kAllInterfaces) {
        if (!Create(which, why) || !WaitForNode(which, why)) {
            std::string ignored;
            SetPresent(false, ignored);
            return false;
        }
    }
    return true;
}

void UhidTransport::DeliverInput(HidInterface which, std::span<const std::uint8_t> report) {
    // Input for an absent keyboard is dropped silently, and so is a report larger than the event's
    // data array, which the copy below would overrun.
    if (!present_ || report.size() > UHID_DATA_MAX) return;
    auto event = std::make_unique<uhid_event>();
    event->type = UHID_INPUT2;
    event->u.input2.size = static_cast<std::uint16_t>(report.size());
    std::memcpy(event->u.input2.data, report.data(), report.size());
    Send(which, *event);
}

bool UhidTransport::Create(HidInterface which, std::string& why) {
    // An event holds a data area of 4 KB, so it lives on the heap; make_unique also zeroes it,
    // leaving the fields not set here at 0.
    auto event = std::make_unique<uhid_event>();
    event->type = UHID_CREATE2;
    auto& create = event->u.create2;
    CopyText(create.name, sizeof create.name, HidName());
    CopyText(create.phys, sizeof create.phys, HidPhys(which));
    const std::span<const std::uint8_t> descriptor = ReportDescriptor(which);
    create.rd_size = static_cast<std::uint16_t>(descriptor.size());
    std::memcpy(create.rd_data, descriptor.data(), descriptor.size());
    create.bus = BUS_USB;
    create.vendor = kVendorId;
    create.product = product_id_;
    create.version = kDeviceVersion;
    // Success means only that the kernel took the request. Binding goes on in the background,
    // which is why SetPresent calls WaitForNode next.
    if (Send(which, *event)) return true;
    why = "the kernel refused to create " + NodeName(which) + ": " + std::strerror(errno);
    return false;
}

void UhidTransport::Destroy(HidInterface which) {
    auto event = std::make_unique<uhid_event>();
    event->type = UHID_DESTROY;
    Send(which, *event);  // fails harmlessly when the device does not exist
}

bool UhidTransport::Send(HidInterface which, const uhid_event& event) {
    // The interface number is the index into fds_, here as in Serve. An unopened descriptor or a
    // short write counts as failure.
    const int fd = fds_[InterfaceNumber(which)];
    return fd >= 0 && write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

bool UhidTransport::WaitForNode(HidInterface which, std::string& why) const {
    const auto deadline = std::chrono::steady_clock::now() + kNodesDeadline;
    // The node is looked for before the clock is checked, so at least one look takes place. With 5
    // ms pauses and a 10 s limit there are at most about 2000 looks.
    while (!NodeShown(which)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            why = "the kernel made the HID device of interface " +
                  std::to_string(InterfaceNumber(which)) + " but no hidraw node for it within " +
                  std::to_string(kNodesDeadline.count()) + " s (is hidraw enabled?)";
            return false;
        }
        std::this_thread::sleep_for(kNodesPollInterval);
    }
    return true;
}

bool UhidTransport::NodeShown(HidInterface which) const {
    std::error_code error;
    // A class folder that can't be opened gives an empty loop through the error code, and so "not
    // shown yet" instead of an exception.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(sysfs_root_ + "/class/hidraw", error)) {
        const std::string uevent = ReadSmallFile(entry.path() / "device" / "uevent");
        const std::string node = dev_root_ + "/" + entry.path().filename().string();
        // The sysfs record alone isn't enough: the device file must exist under dev_root_ too,
        // since programs open that one.
        if (NodeIsInterface(uevent, which) && fs::exists(node, error)) return true;
    }
    return false;
}

void UhidTransport::Serve() {
    auto event = std::make_unique<uhid_event>();
    while (true) {
        pollfd fds[4];
        for (std::size_t i = 0; i < fds_.size(); ++i)
            fds[i] = {fds_[i], POLLIN, 0};
        fds[3] = {stop_fd_, POLLIN, 0};
        if (poll(fds, 4, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Checked before the devices, so that a requested stop ends the thread without reporting
        // the transport as lost.
        if (fds[3].revents != 0) return;
        for (HidInterface which : kAllInterfaces) {
            const pollfd& ready = fds[InterfaceNumber(which)];
            if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                listener_.OnTransportLost();
                return;
            }
            if ((ready.revents & POLLIN) == 0) continue;
            const ssize_t n = read(ready.fd, event.get(), sizeof *event);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // Catches other read errors, end of file and an event too short to hold its type.
            // Handle couldn't dispatch any of these, so the transport is given up.
            if (n < static_cast<ssize_t>(sizeof event->type)) {
                listener_.OnTransportLost();
                return;
            }
            Handle(which, *event);
        }
    }
    listener_.OnTransportLost();
}

void UhidTransport::Handle(HidInterface which, const uhid_event& event) {
    switch (event.type) {
        case UHID_OUTPUT: {
            // The kernel passes on whatever a program wrote (2 to 4096 bytes, report ID first);
            // the keyboard takes only its own 64-byte command report and ignores the rest.
            const auto& output = event.u.output;
            if (which != HidInterface::kCommand || output.rtype != UHID_OUTPUT_REPORT ||
                output.size < 2 || output.size > kReportSize ||
                output.data[0] != kCommandReportId) {
                return;
            }
            // Starts zeroed, so a short write is padded: 2 bytes from a program fill the first two
            // places and the rest stay 0.
            Report report{};
            std::memcpy(report.data(), output.data, output.size);
            // Taken only once the report is accepted. Checking present_ under the lock drops a
            // report that was read just before an unplug.
            std::lock_guard lock(lock_);
            if (present_) listener_.OnCommandReport(report);
            return;
        }
        case UHID_GET_REPORT: {
            // The keyboard has no feature or input reports to fetch: the request fails.
            auto reply = std::make_unique<uhid_event>();
            reply->type = UHID_GET_REPORT_REPLY;
            // The kernel matches the reply to the waiting request by this id. No lock is needed,
            // so the answer goes out even while SetPresent is waiting for a node with lock_ held.
            reply->u.get_report_reply.id = event.u.get_report.id;
            reply->u.get_report_reply.err = EIO;
            Send(which, *reply);
            return;
        }
        // Answered with an error as well, so that the program setting the report isn't left
        // waiting for a reply.
        case UHID_SET_REPORT: {
            auto reply = std::make_unique<uhid_event>();
            reply->type = UHID_SET_REPORT_REPLY;
            reply->u.set_report_reply.id = event.u.set_report.id;
            reply->u.set_report_reply.err = EIO;
            Send(which, *reply);
            return;
        }
        default:
            return;  // start, stop, open, close: nothing to do
    }
}

}  // namespace tarnix_sim
