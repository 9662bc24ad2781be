// Presents the interfaces of a simulated keyboard as hidraw-like files on a FUSE mount. A serving
// thread hands kernel requests to the callbacks, which share the table of open files, under one
// mutex, with the side that plugs the keyboard in and delivers its reports. A read that finds no
// report is parked with its file and answered later, by a delivery, a removal, a release or a
// signal. Plugging in again starts a new generation with new inode numbers, so files opened before
// stay dead. Shutdown fails the parked reads first, then stops the thread, and unmounts last.
#define FUSE_USE_VERSION 35

#include "device_nodes.h"

#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace tarnix_sim {

namespace {

constexpr fuse_ino_t kRootIno = FUSE_ROOT_ID;
constexpr fuse_ino_t kFirstNodeIno = 16;
// Room for interface numbers 0 to 3 in a generation; a larger number would run into the inodes of
// the next one.
constexpr fuse_ino_t kInosPerGeneration = 4;
// The kernel's per-reader ring has 64 places, one always free: it holds at most 63 reports.
constexpr std::size_t kQueueLimit = 63;
constexpr std::size_t kMaxWrite = 4096;

// Generation 2 with interface number 1 gives 16 + 2 * 4 + 1 = 25. DecodeIno reverses it: 25 - 16 =
// 9, 9 / 4 = 2 and 9 % 4 = 1.
fuse_ino_t NodeIno(std::uint64_t generation, HidInterface which) {
    return kFirstNodeIno + generation * kInosPerGeneration + InterfaceNumber(which);
}

struct NodeId {
    std::uint64_t generation;
    HidInterface which;
};

// Empty for the root, for the unused numbers below 16 and for a remainder that has no interface.
// The remainder indexes kAllInterfaces, so that list must be in the order of the interface
// numbers. Whether the generation is still the current one is left to the caller; Open checks it.
std::optional<NodeId> DecodeIno(fuse_ino_t ino) {
    if (ino < kFirstNodeIno) return std::nullopt;
    const std::uint64_t index = (ino - kFirstNodeIno) % kInosPerGeneration;
    if (index >= kAllInterfaces.size()) return std::nullopt;
    return NodeId{(ino - kFirstNodeIno) / kInosPerGeneration, kAllInterfaces[index]};
}

}  // namespace

// The low-level FUSE operations. Each finds the DeviceNodes object through the request.
struct FuseCallbacks {
    // The user data is the this pointer that Mount gives to fuse_session_new.
    static DeviceNodes& Self(fuse_req_t req) {
        return *static_cast<DeviceNodes*>(fuse_req_userdata(req));
    }

    // Leaves the size at 0. Reads work all the same, because Open sets direct_io and the kernel
    // then passes them on without regard to the file size.
    static struct stat Attributes(const DeviceNodes& nodes, fuse_ino_t ino) {
        struct stat st {};
        st.st_ino = ino;
        st.st_uid = nodes.uid_;
        st.st_gid = nodes.gid_;
        st.st_atime = st.st_mtime = st.st_ctime = nodes.mounted_at_;
        if (ino == kRootIno) {
            st.st_mode = S_IFDIR | 0755;
            st.st_nlink = 2;
        } else {
            // Regular files rather than character devices: a device number on a FUSE mount
            // would lead the kernel to a real driver instead of to us.
            const auto id = DecodeIno(ino);
            st.st_mode = S_IFREG | (id ? nodes.modes_[InterfaceNumber(id->which)].load() : 0600);
            st.st_nlink = 1;
        }
        return st;
    }

    static void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
        DeviceNodes& self = Self(req);
        std::unique_lock lock(self.lock_);
        if (parent == kRootIno && self.present_) {
            for (HidInterface which : kAllInterfaces) {
                if (NodeName(which) != name) continue;
                fuse_entry_param entry{};
                // The name always resolves to the current generation, so after a replug the same
                // path leads to a new inode.
                entry.ino = NodeIno(self.generation_, which);
                entry.attr = Attributes(self, entry.ino);
                // No caching: every path walk asks again, so a node vanishes at once.
                entry.attr_timeout = 0;
                entry.entry_timeout = 0;
                lock.unlock();
                fuse_reply_entry(req, &entry);
                return;
            }
        }
        lock.unlock();
        fuse_reply_err(req, ENOENT);
    }

    static void GetAttr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
        DeviceNodes& self = Self(req);
        // The generation is not compared, so fstat still works on a file that was opened before
        // the keyboard was removed.
        if (ino != kRootIno && !DecodeIno(ino)) {
            fuse_reply_err(req, ENOENT);
            return;
        }
        const struct stat st = Attributes(self, ino);
        fuse_reply_attr(req, &st, 0);
    }

    // chmod only; every other change is taken and ignored.
    static void SetAttr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set,
                        fuse_file_info*) {
        DeviceNodes& self = Self(req);
        const auto id = DecodeIno(ino);
        if (!id) {
            fuse_reply_err(req, ino == kRootIno ? EPERM : ENOENT);
            return;
        }
        // The mask drops the file type bits, which Attributes adds again. The mode is kept by
        // interface and not by generation, so a chmod outlasts a replug.
        if ((to_set & FUSE_SET_ATTR_MODE) != 0)
            self.modes_[InterfaceNumber(id->which)] = attr->st_mode & 07777;
        const struct stat st = Attributes(self, ino);
        fuse_reply_attr(req, &st, 0);
    }

    static void ReadDir(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t offset,
                        fuse_file_info*) {
        DeviceNodes& self = Self(req);
        if (ino != kRootIno) {
            fuse_reply_err(req, ENOTDIR);
            return;
        }
        std::vector<std::pair<std::string, fuse_ino_t>> entries = {{".", kRootIno},
                                                                   {"..", kRootIno}};
        {
            std::lock_guard lock(self.lock_);
            if (self.present_) {
                for (HidInterface which : kAllInterfaces) {
                    entries.emplace_back(NodeName(which), NodeIno(self.generation_, which));
                }
            }
        }
        std::vector<char> buffer(size);
        std::size_t used = 0;
        // An offset is the index of the entry to go on with: entry 0 is stored with offset 1, and
        // a call with offset 2 starts at the first node after the two dot entries. An offset past
        // the end yields an empty reply, which marks the end of the directory.
        for (std::size_t i = static_cast<std::size_t>(std::max<off_t>(offset, 0));
             i < entries.size(); ++i) {
            struct stat st {};
            st.st_ino = entries[i].second;
            st.st_mode = entries[i].second == kRootIno ? S_IFDIR : S_IFREG;
            const std::size_t needed =
                fuse_add_direntry(req, buffer.data() + used, size - used, entries[i].first.c_str(),
                                  &st, static_cast<off_t>(i + 1));
            // fuse_add_direntry returns the size it needs even when the entry does not fit, and
            // then writes nothing; the entry is left for the next call.
            if (needed > size - used) break;
            used += needed;
        }
        fuse_reply_buf(req, buffer.data(), used);
    }

    static void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
        DeviceNodes& self = Self(req);
        const auto id = DecodeIno(ino);
        std::unique_lock lock(self.lock_);
        // An inode number from before a replug still decodes, so the generation must match as
        // well; otherwise an old number would open the new keyboard.
        if (!id || !self.present_ || id->generation != self.generation_) {
            lock.unlock();
            fuse_reply_err(req, ENOENT);
            return;
        }
        // Tests the owner bits whoever the caller is, so it also binds root, whom the kernel's own
        // permission check lets through. With mode 0400, O_RDONLY succeeds and O_RDWR gets EACCES.
        const unsigned mode = self.modes_[InterfaceNumber(id->which)];
        const int access = fi->flags & O_ACCMODE;
        const bool reads = access == O_RDONLY || access == O_RDWR;
        const bool writes = access == O_WRONLY || access == O_RDWR;
        if ((reads && (mode & 0400) == 0) || (writes && (mode & 0200) == 0)) {
            lock.unlock();
            fuse_reply_err(req, EACCES);
            return;
        }
        auto file = std::make_unique<DeviceNodes::OpenFile>();
        file->which = id->which;
        // Handles count up and are not handed out again on release, so a closed handle cannot come
        // to mean another file. The entry must be in the table before the reply, since requests on
        // the handle can follow at once.
        fi->fh = self.next_fh_++;
        self.files_.emplace(fi->fh, std::move(file));
        fi->direct_io = 1;  // every read and write reaches us whole, nothing is cached
        fi->keep_cache = 0;
        lock.unlock();
        // Outside the lock: when the open was interrupted, libfuse calls Release from here.
        fuse_reply_open(req, fi);
    }

    static void Release(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
        DeviceNodes& self = Self(req);
        {
            std::lock_guard lock(self.lock_);
            if (auto it = self.files_.find(fi->fh); it != self.files_.end()) {
                DeviceNodes::OpenFile& file = *it->second;
                // With the file dead and its queue empty, ServeReaders answers the parked reads
                // with EIO. This must come before the erase, which would otherwise lose requests
                // that still need a reply.
                file.dead = true;
                file.queue.clear();
                self.ServeReaders(file);
                if (file.poll_handle != nullptr) fuse_pollhandle_destroy(file.poll_handle);
                self.files_.erase(it);
            }
        }
        fuse_reply_err(req, 0);
    }

    // Runs on the serving thread when the kernel reports a signal for a blocked read.
    static void Interrupt(fuse_req_t req, void* data) {
        // Searches the files for the parked request. If it is no longer there, it has been
        // answered already and must not get a second reply, because libfuse frees a request once
        // it is answered.
        DeviceNodes& self = *static_cast<DeviceNodes*>(data);
        std::lock_guard lock(self.lock_);
        for (auto& [fh, file] : self.files_) {
            auto& readers = file->readers;
            const auto it = std::find_if(readers.begin(), readers.end(),
                                         [&](const auto& r) { return r.req == req; });
            if (it != readers.end()) {
                readers.erase(it);
                fuse_reply_err(req, EINTR);
                return;
            }
        }
    }

    static void Read(fuse_req_t req, fuse_ino_t, std::size_t size, off_t, fuse_file_info* fi) {
        DeviceNodes& self = Self(req);
        // Registered before the request becomes visible to other threads; a signal that came
        // earlier is seen by fuse_req_interrupted.
        fuse_req_interrupt_func(req, &FuseCallbacks::Interrupt, &self);
        // Registration and this test stay ahead of the lock: libfuse calls Interrupt directly from
        // the registration if the signal is already known, and Interrupt takes the same
        // non-recursive mutex.
        if (fuse_req_interrupted(req)) {
            fuse_reply_err(req, EINTR);
            return;
        }
        std::lock_guard lock(self.lock_);
        DeviceNodes::OpenFile* file = self.FindFile(fi->fh);
        if (file == nullptr) {
            fuse_reply_err(req, EBADF);
        } else if (!file->queue.empty() || file->dead) {
            // Goes through the reader queue even when a report is ready, so that one place matches
            // reads with reports in order. A dead file also comes here, ahead of the O_NONBLOCK
            // test: it hands out its remaining reports and then EIO, not EAGAIN.
            file->readers.push_back({req, size});
            self.ServeReaders(*file);
        } else if ((fi->flags & O_NONBLOCK) != 0) {
            fuse_reply_err(req, EAGAIN);
        } else {
            // No reply yet: the request stays open until ServeReaders or Interrupt answers it.
            file->readers.push_back({req, size});
        }
    }

    static void Write(fuse_req_t req, fuse_ino_t, const char* data, std::size_t size, off_t,
                      fuse_file_info* fi) {
        DeviceNodes& self = Self(req);
        std::lock_guard lock(self.lock_);
        DeviceNodes::OpenFile* file = self.FindFile(fi->fh);
        if (file == nullptr) {
            fuse_reply_err(req, EBADF);
            return;
        }
        if (file->dead) {
            fuse_reply_err(req, ENODEV);
            return;
        }
        // The shortest accepted write is the report number and one byte of data.
        if (size < 2 || size > kMaxWrite) {
            fuse_reply_err(req, EINVAL);
            return;
        }
        // The kernel passes any report on; the keyboard takes only its own command report and
        // ignores the rest, while the write itself succeeds.
        if (file->which == HidInterface::kCommand && size <= kReportSize &&
            static_cast<std::uint8_t>(data[0]) == kCommandReportId) {
            // Starts zeroed, so a command shorter than a full report reaches the listener padded
            // with zeros.
            Report report{};
            std::memcpy(report.data(), data, size);
            // Called on the serving thread with the lock held, so the listener must not lock the
            // same mutex. The writer gets its reply after this returns.
            self.listener_.OnCommandReport(report);
        }
        // Output reports to the other interfaces (keyboard LEDs) change nothing here.
        fuse_reply_write(req, size);
    }

    static void Poll(fuse_req_t req, fuse_ino_t, fuse_file_info* fi, fuse_pollhandle* ph) {
        DeviceNodes& self = Self(req);
        std::lock_guard lock(self.lock_);
        DeviceNodes::OpenFile* file = self.FindFile(fi->fh);
        if (file == nullptr) {
            if (ph != nullptr) fuse_pollhandle_destroy(ph);
            fuse_reply_err(req, EBADF);
            return;
        }
        // The kernel passes a handle when it wants to be told of a change. The file owns it from
        // here and keeps just the latest, so the one it replaces is destroyed. Without a new
        // handle the stored one stays.
        if (ph != nullptr) {
            if (file->poll_handle != nullptr) fuse_pollhandle_destroy(file->poll_handle);
            file->poll_handle = ph;
        }
        // Writing never has to wait, so the file is reported writable at any time, even when dead.
        // Reports still queued on a dead file show as readable next to the error bits.
        unsigned events = POLLOUT | POLLWRNORM;
        if (!file->queue.empty()) events |= POLLIN | POLLRDNORM;
        if (file->dead) events |= POLLERR | POLLHUP;
        fuse_reply_poll(req, events);
    }

    // Leaves out the size field of the command. For the string requests it holds the length of the
    // caller's buffer, so buffers of 64 and 256 bytes give different command numbers that must
    // both match.
    static bool IsHidIoctl(unsigned int cmd, unsigned nr, unsigned dir) {
        return _IOC_TYPE(cmd) == 'H' && _IOC_NR(cmd) == nr && _IOC_DIR(cmd) == dir;
    }

    static void ReplyString(fuse_req_t req, const std::string& text, std::size_t room) {
        // Counts the terminator and cuts to the caller's room; the length is also the result of
        // the ioctl. "abc" with room 256 returns 4, with room 2 it returns 2 and the text has no
        // terminator.
        const std::size_t length = std::min(text.size() + 1, room);
        fuse_reply_ioctl(req, static_cast<int>(length), text.c_str(), length);
    }

    static void Ioctl(fuse_req_t req, fuse_ino_t, unsigned int cmd, void*, fuse_file_info* fi,
                      unsigned, const void*, std::size_t, std::size_t out_size) {
        DeviceNodes& self = Self(req);
        std::unique_lock lock(self.lock_);
        DeviceNodes::OpenFile* file = self.FindFile(fi->fh);
        if (file == nullptr) {
            lock.unlock();
            fuse_reply_err(req, EBADF);
            return;
        }
        if (file->dead) {
            lock.unlock();
            fuse_reply_err(req, ENODEV);
            return;
        }
        // The file pointer must not be used once the lock is released, so the interface is copied
        // out first.
        const HidInterface which = file->which;
        lock.unlock();

        const std::span<const std::uint8_t> descriptor = ReportDescriptor(which);
        if (cmd == HIDIOCGRDESCSIZE) {
            const int size = static_cast<int>(descriptor.size());
            fuse_reply_ioctl(req, 0, &size, sizeof size);
        } else if (cmd == HIDIOCGRDESC) {
            // The size the caller asks for is not passed in a restricted ioctl; the whole
            // descriptor always fits.
            hidraw_report_descriptor out{};
            out.size = static_cast<__u32>(descriptor.size());
            std::copy(descriptor.begin(), descriptor.end(), out.value);
            fuse_reply_ioctl(req, 0, &out, sizeof out);
        } else if (cmd == HIDIOCGRAWINFO) {
            hidraw_devinfo info{};
            info.bustype = kBusUsb;
            // The structure has signed 16-bit fields: an id of 0x8000 or more reads as negative
            // there, with the same bits.
            info.vendor = static_cast<__s16>(kVendorId);
            info.product = static_cast<__s16>(self.product_id_);
            fuse_reply_ioctl(req, 0, &info, sizeof info);
        } else if (IsHidIoctl(cmd, 0x04, _IOC_READ)) {  // HIDIOCGRAWNAME(len)
            ReplyString(req, HidName(), out_size);
        } else if (IsHidIoctl(cmd, 0x05, _IOC_READ)) {  // HIDIOCGRAWPHYS(len)
            ReplyString(req, HidPhys(which), out_size);
        } else if (IsHidIoctl(cmd, 0x08, _IOC_READ)) {  // HIDIOCGRAWUNIQ(len)
            ReplyString(req, "", out_size);
        } else if (_IOC_TYPE(cmd) == 'H' && _IOC_NR(cmd) >= 0x06 && _IOC_NR(cmd) <= 0x0C) {
            // Feature, input and output reports over the control pipe: the keyboard has none
            // and stalls the request.
            fuse_reply_err(req, EPIPE);
        } else {
            fuse_reply_err(req, ENOTTY);
        }
    }
};

// The mutex belongs to the caller and must outlive this object, as must the listener.
DeviceNodes::DeviceNodes(std::mutex& lock, TransportListener& listener, std::uint16_t product_id)
    : lock_(lock),
      listener_(listener),
      product_id_(product_id),
      uid_(getuid()),
      gid_(getgid()),
      mounted_at_(time(nullptr)) {}

DeviceNodes::~DeviceNodes() {
    Shutdown();
}

// When it fails, session_ is null again, so Shutdown finds nothing to undo.
bool DeviceNodes::Mount(const std::string& mountpoint, std::string& why) {
    static const fuse_lowlevel_ops kOps = [] {
        fuse_lowlevel_ops ops{};
        ops.lookup = &FuseCallbacks::Lookup;
        ops.getattr = &FuseCallbacks::GetAttr;
        ops.setattr = &FuseCallbacks::SetAttr;
        ops.readdir = &FuseCallbacks::ReadDir;
        ops.open = &FuseCallbacks::Open;
        ops.release = &FuseCallbacks::Release;
        ops.read = &FuseCallbacks::Read;
        ops.write = &FuseCallbacks::Write;
        ops.poll = &FuseCallbacks::Poll;
        ops.ioctl = &FuseCallbacks::Ioctl;
        return ops;
    }();
    char program[] = "tarnix-sim";
    char dash_o[] = "-o";
    // auto_unmount: should this process die, the mount goes with it instead of staying stale.
    char options[] = "fsname=tarnix-sim,subtype=tarnix-sim,default_permissions,auto_unmount";
    char* argv[] = {program, dash_o, options, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, argv);
    session_ = fuse_session_new(&args, &kOps, sizeof kOps, this);
    fuse_opt_free_args(&args);
    if (session_ == nullptr) {
        why = "cannot create the FUSE session";
        return false;
    }
    if (fuse_session_mount(session_, mountpoint.c_str()) != 0) {
        fuse_session_destroy(session_);
        session_ = nullptr;
        why = "cannot mount FUSE on " + mountpoint + " (is /dev/fuse usable?)";
        return false;
    }
    mounted_ = true;
    // Must exist before the thread starts, because Serve polls it from its first round.
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void DeviceNodes::Serve() {
    fuse_buf buffer{};
    const int fuse_fd = fuse_session_fd(session_);
    bool lost = false;
    while (true) {
        // Waits on both descriptors because a blocking receive on the FUSE descriptor alone could
        // not be woken by Shutdown.
        pollfd fds[2] = {{stop_fd_, POLLIN, 0}, {fuse_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            lost = true;
            break;
        }
        if (fds[0].revents != 0) break;
        if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            lost = true;
            break;
        }
        const int received = fuse_session_receive_buf(session_, &buffer);
        if (received == -EINTR || received == -EAGAIN) continue;
        // Zero means the session has ended, for example after an unmount from outside; a negative
        // value here is an error other than the two retried above.
        if (received <= 0) {
            lost = true;
            break;
        }
        fuse_session_process_buf(session_, &buffer);
    }
    // libfuse allocates this memory on the first receive and uses it again for later requests;
    // freeing it is left to the caller.
    std::free(buffer.mem);
    // Skipped after a stop request. It runs on the serving thread without the lock, so the
    // listener may take the mutex, but it must not call Shutdown from here, which would make the
    // thread join itself.
    if (lost) listener_.OnTransportLost();
}

void DeviceNodes::Shutdown() {
    if (session_ == nullptr) return;
    {
        // Parked reads are answered while the session still exists, and new opens fail from here
        // on. The lock is released before the join, since the serving thread may be waiting for it
        // in a callback.
        std::lock_guard lock(lock_);
        present_ = false;
        for (auto& [fh, file] : files_)
            Kill(*file);
    }
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        const ssize_t written = write(stop_fd_, &one, sizeof one);
        (void)written;
        thread_.join();
    }
    {
        // Until the join a Poll could still leave a new handle on a dead file, so the handles are
        // destroyed now. No reads are parked any more, because a read on a dead file is answered
        // at once.
        std::lock_guard lock(lock_);
        for (auto& [fh, file] : files_) {
            if (file->poll_handle != nullptr) fuse_pollhandle_destroy(file->poll_handle);
        }
        files_.clear();
    }
    if (mounted_) fuse_session_unmount(session_);
    fuse_session_destroy(session_);
    session_ = nullptr;
    mounted_ = false;
    if (stop_fd_ >= 0) close(stop_fd_);
    stop_fd_ = -1;
}

// The caller holds the lock; the pointer is good until Release or Shutdown removes the file.
DeviceNodes::OpenFile* DeviceNodes::FindFile(std::uint64_t fh) {
    const auto it = files_.find(fh);
    return it == files_.end() ? nullptr : it->second.get();
}

// Hands queued reports to waiting readers in order; once the file is dead and its queue empty,
// every waiting reader gets EIO.
void DeviceNodes::ServeReaders(OpenFile& file) {
    // One read takes one report, however much room it has. A shorter read loses the rest: of an
    // 8-byte report a 5-byte read gets 5 bytes, and the last 3 are dropped. With two readers and
    // one report, the second reader goes on waiting.
    while (!file.readers.empty() && !file.queue.empty()) {
        const PendingRead reader = file.readers.front();
        file.readers.pop_front();
        const std::vector<std::uint8_t> report = std::move(file.queue.front());
        file.queue.pop_front();
        fuse_reply_buf(reader.req, reinterpret_cast<const char*>(report.data()),
                       std::min(reader.size, report.size()));
    }
    if (file.dead) {
        while (!file.readers.empty()) {
            fuse_reply_err(file.readers.front().req, EIO);
            file.readers.pop_front();
        }
    }
}

// A handle serves for one notification. The kernel then polls again, and that call to Poll brings
// the next handle. Without a handle nobody has asked to be woken.
void DeviceNodes::WakePoller(OpenFile& file) {
    if (file.poll_handle == nullptr) return;
    fuse_lowlevel_notify_poll(file.poll_handle);
    fuse_pollhandle_destroy(file.poll_handle);
    file.poll_handle = nullptr;
}

void DeviceNodes::Kill(OpenFile& file) {
    // Set first, so that ServeReaders fails the waiting reads and the poll that follows the
    // wake-up sees the error bits. Queued reports stay readable.
    file.dead = true;
    ServeReaders(file);
    WakePoller(file);
}

// Takes no lock although the callbacks use the same fields, so the caller must hold it. A repeated
// call with the same value changes nothing, which keeps the generation from moving without a
// removal.
void DeviceNodes::SetPresent(bool present) {
    if (present == present_) return;
    present_ = present;
    if (present) {
        ++generation_;
        return;
    }
    // The dead files stay in the table until their holders close them; a later plug-in does not
    // revive them.
    for (auto& [fh, file] : files_)
        Kill(*file);
}

// The caller holds the lock. Each live file open on the interface gets its own copy, so one reader
// does not take reports from another, and the span need not outlast the call.
void DeviceNodes::DeliverInput(HidInterface which, std::span<const std::uint8_t> report) {
    if (!present_) return;
    for (auto& [fh, file] : files_) {
        if (file->which != which || file->dead) continue;
        // A reader that does not keep up loses the newest reports, as with the kernel's queue.
        if (file->queue.size() >= kQueueLimit) continue;
        file->queue.emplace_back(report.begin(), report.end());
        ServeReaders(*file);
        // Wakes the poller even if a parked read has just taken the report; the new poll then
        // finds the queue empty and goes on waiting.
        WakePoller(*file);
    }
}

}  // namespace tarnix_sim
