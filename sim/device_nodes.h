// The keyboard's hidraw nodes, served through FUSE on DIR/dev: hidraw0 (boot keyboard),
// hidraw1 (events) and hidraw2 (command interface). They behave like the kernel's hidraw
// character devices towards open, read, write, poll and the HIDIOC ioctls:
//
// - every open file has its own input queue and sees every input report that arrives while it
//   is open; a read takes one whole report (cut to the read size), blocks until one is there,
//   fails with EAGAIN when the file is non-blocking and with EINTR when a signal interrupts it;
// - poll reports readable when the file's queue holds a report, and wakes pollers when one comes;
// - when the keyboard leaves, the nodes vanish (lookups and opens fail with ENOENT); open files
//   stay dead for good: reads fail with EIO once their queue is empty, writes and ioctls with
//   ENODEV, poll reports POLLERR | POLLHUP.
//
// Locking as for every transport (keyboard_transport.h); the FUSE callbacks take the lock.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "firmware/hid_interfaces.h"
#include "firmware/report.h"
#include "keyboard_transport.h"

struct fuse_session;
struct fuse_pollhandle;
struct fuse_req;

namespace tarnix_sim {

class DeviceNodes {
  public:
    DeviceNodes(std::mutex& lock, TransportListener& listener, std::uint16_t product_id);
    ~DeviceNodes();
    DeviceNodes(const DeviceNodes&) = delete;
    DeviceNodes& operator=(const DeviceNodes&) = delete;

    // Mounts the file system on `mountpoint` and starts serving it on its own thread.
    bool Mount(const std::string& mountpoint, std::string& why);
    // Fails every pending read, stops the serving thread and unmounts. Lock not held.
    void Shutdown();

    // Lock held. true: the nodes appear (files opened before stay dead). false: they vanish.
    void SetPresent(bool present);
    bool Present() const { return present_; }
    // Lock held. One input report from the keyboard on one interface.
    void DeliverInput(HidInterface which, std::span<const std::uint8_t> report);

  private:
    struct PendingRead {
        fuse_req* req;
        std::size_t size;
    };
    struct OpenFile {
        HidInterface which;
        bool dead = false;
        std::deque<std::vector<std::uint8_t>> queue;
        std::deque<PendingRead> readers;
        fuse_pollhandle* poll_handle = nullptr;
    };

    friend struct FuseCallbacks;

    void Serve();
    OpenFile* FindFile(std::uint64_t fh);
    void ServeReaders(OpenFile& file);
    void WakePoller(OpenFile& file);
    void Kill(OpenFile& file);

    std::mutex& lock_;
    TransportListener& listener_;
    const std::uint16_t product_id_;

    fuse_session* session_ = nullptr;
    std::thread thread_;
    int stop_fd_ = -1;
    bool mounted_ = false;

    bool present_ = false;
    std::uint64_t generation_ = 0;  // grows with every arrival; names the nodes' inodes
    std::uint64_t next_fh_ = 1;
    std::map<std::uint64_t, std::unique_ptr<OpenFile>> files_;
    uid_t uid_;
    gid_t gid_;
    time_t mounted_at_;  // every node's time stamps
    // Each interface's permission bits (chmod changes them). Open honours the owner's bits for
    // every caller, root too, so a test running as root can meet a node it may not open.
    std::array<std::atomic<unsigned>, 4> modes_{0600, 0600, 0600, 0600};
};

}  // namespace tarnix_sim
