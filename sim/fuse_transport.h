// The keyboard served under DIR without any kernel help: hidraw nodes through FUSE on DIR/dev and
// sysfs records as plain files under DIR/sys.
#pragma once

#include <mutex>
#include <string>

#include "device_nodes.h"
#include "keyboard_transport.h"
#include "sysfs_tree.h"

namespace tarnix_sim {

class FuseTransport final : public KeyboardTransport {
  public:
    FuseTransport(const std::string& dir, std::mutex& lock, TransportListener& listener,
                  std::uint16_t product_id);

    bool Start(std::string& why) override;
    void Shutdown() override;
    bool SetPresent(bool present, std::string& why) override;
    void DeliverInput(HidInterface which, std::span<const std::uint8_t> report) override;

  private:
    std::string dev_dir_;
    bool created_dev_dir_ = false;
    bool started_ = false;
    DeviceNodes nodes_;
    SysfsTree sysfs_;
};

}  // namespace tarnix_sim
