// The keyboard as three real HID devices made through the kernel's uhid driver: the kernel's HID
// core parses their descriptors, hid-generic binds them and hidraw makes /dev/hidrawN and the
// sysfs records, exactly as for the USB keyboard. Each interface is one open file of /dev/uhid;
// one thread reads the kernel's events from all three and hands output reports to the listener.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <thread>

#include "keyboard_transport.h"

struct uhid_event;

namespace tarnix_sim {

class UhidTransport final : public KeyboardTransport {
  public:
    // `uhid_path` is normally /dev/uhid; `sysfs_root` and `dev_root` are where the kernel shows
    // the hidraw nodes it makes (/sys, /dev).
    UhidTransport(std::mutex& lock, TransportListener& listener, std::uint16_t product_id,
                  std::string uhid_path = "/dev/uhid", std::string sysfs_root = "/sys",
                  std::string dev_root = "/dev");
    ~UhidTransport() override;
    UhidTransport(const UhidTransport&) = delete;
    UhidTransport& operator=(const UhidTransport&) = delete;

    bool Start(std::string& why) override;
    void Shutdown() override;
    // Creating returns once the kernel shows all three hidraw nodes, so that a program that
    // looks right after "plug" finds them, as with the other transport.
    bool SetPresent(bool present, std::string& why) override;
    void DeliverInput(HidInterface which, std::span<const std::uint8_t> report) override;

  private:
    bool Create(HidInterface which, std::string& why);
    void Destroy(HidInterface which);
    bool WaitForNode(HidInterface which, std::string& why) const;
    bool NodeShown(HidInterface which) const;
    bool Send(HidInterface which, const uhid_event& event);
    void Serve();
    void Handle(HidInterface which, const uhid_event& event);

    std::mutex& lock_;
    TransportListener& listener_;
    const std::uint16_t product_id_;
    const std::string uhid_path_;
    const std::string sysfs_root_;
    const std::string dev_root_;

    std::array<int, 3> fds_{-1, -1, -1};
    int stop_fd_ = -1;
    std::thread thread_;
    bool present_ = false;
};

}  // namespace tarnix_sim
