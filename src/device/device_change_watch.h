// Wakes a thread when hidraw nodes may have come or gone, so it need not look for the keyboard
// over and over. Three sources, any of which may be missing: the kernel's and udev's device
// events (a netlink uevent socket), and inotify on the node folder and on sysfs's class/hidraw
// folder. The kernel's events cover a real system; udev's come once a node's access rights are
// set; the sysfs folder covers the simulator, whose nodes live on a FUSE mount that sends no
// events but whose class links are ordinary files made after the nodes.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "device/hid_device.h"

namespace tarnix {

// Whether one uevent message (the kernel's "ACTION@DEVPATH\0KEY=VALUE\0…", or udev's with its
// header) concerns a hidraw node.
[[nodiscard]] bool UeventConcernsHidraw(std::span<const std::uint8_t> message);

class DeviceChangeWatch {
  public:
    explicit DeviceChangeWatch(HidRoots roots);
    ~DeviceChangeWatch();
    DeviceChangeWatch(const DeviceChangeWatch&) = delete;
    DeviceChangeWatch& operator=(const DeviceChangeWatch&) = delete;

    // Whether arrivals and removals are reported right now; when not, the caller keeps looking
    // on its own. A folder that is missing is watched as soon as it exists.
    [[nodiscard]] bool Watching();

    enum class Wake { Changed, TimedOut, Interrupted };
    // Waits until a hidraw node may have changed, `timeout` has passed, or Interrupt was called.
    [[nodiscard]] Wake Wait(std::chrono::milliseconds timeout);
    // From any thread: this and every later Wait return Interrupted at once.
    void Interrupt();

  private:
    void AddMissingWatches();
    // Reads what the sources hold; true when any of it concerns a hidraw node.
    bool DrainInotify();
    bool DrainUevents();

    HidRoots roots_;
    int inotify_ = -1;
    int uevents_ = -1;
    int interrupt_ = -1;
    int devWatch_ = -1;
    int classWatch_ = -1;
};

}  // namespace tarnix
