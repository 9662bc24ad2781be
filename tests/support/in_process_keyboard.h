// The simulator's firmware behind the device link in the test's own process: every report the
// link writes goes to the firmware, its replies come back after the firmware's delay, and the
// test reads the keyboard's memory, its request log and its faults as it would from tarnix-sim
// (Control, Dump, Requests), without device nodes, FUSE or a second process.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "device/command_transport.h"
#include "device/device_link.h"
#include "firmware/control.h"
#include "firmware/firmware.h"

namespace tarnix::testing {

class InProcessKeyboard final : public CommandTransport {
  public:
    explicit InProcessKeyboard(const tarnix_sim::FirmwareConfig& config = {});
    InProcessKeyboard(const InProcessKeyboard&) = delete;
    InProcessKeyboard& operator=(const InProcessKeyboard&) = delete;

    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
              std::optional<int> timeoutMs) override;
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
               std::optional<int> timeoutMs) override;
    const std::string& Path() const override { return path_; }

    std::uint16_t ProductId() const { return productId_; }
    // Which plug-in of the keyboard is on the bus now (a new one after every time it left);
    // nothing while it is absent.
    std::optional<std::uint64_t> PluggedGeneration();

    // One line of the simulator's control language ("fault refuse 0xFF 2", "unplug", "dump
    // keyblock 1", ...) and its answer; events are not offered here.
    std::string Control(const std::string& command);
    // The bytes of a memory area ("dump AREA [PROFILE]"); empty when the firmware refused.
    std::vector<std::uint8_t> Dump(const std::string& what);
    // The command reports received since the last ClearRequests, as lower-case hex lines.
    std::vector<std::string> Requests() const;
    void ClearRequests();

  private:
    using Clock = std::chrono::steady_clock;
    class Hooks final : public tarnix_sim::DeviceHooks {
      public:
        explicit Hooks(InProcessKeyboard& keyboard) : keyboard_(keyboard) {}
        std::string Plug() override;
        std::string Unplug() override;
        std::string SendEvent(std::uint16_t usage) override;

      private:
        InProcessKeyboard& keyboard_;
    };

    // Whether the keyboard is on the bus now; one back from boot mode arrives again here.
    bool PresentLocked();
    void LeaveLocked(std::optional<Clock::time_point> returnAt);

    const std::string path_;
    const std::uint16_t productId_;
    mutable std::mutex mutex_;
    tarnix_sim::Firmware firmware_;
    Hooks hooks_{*this};
    tarnix_sim::Control control_{firmware_, hooks_};
    bool present_ = true;
    std::uint64_t generation_ = 0;  // counts the times the keyboard was taken off the bus
    std::optional<Clock::time_point> returnFromBoot_;
    // Replies waiting to be read, by the time they become readable and then by order sent.
    std::map<std::pair<Clock::time_point, std::uint64_t>, tarnix_sim::Report> replies_;
    std::uint64_t repliesSent_ = 0;
    std::vector<std::string> requests_;
};

// Puts `link` (built over `keyboard`) in the state a keyboard's arrival leaves it in: present,
// its variant known, `fallbackDefaultBlock` replaced by the keyboard's default key block when
// that can be read, its macro capacity read. Returns whether the default block was read.
bool ConnectInProcess(DeviceLink& link, const InProcessKeyboard& keyboard,
                      std::span<const std::uint8_t> fallbackDefaultBlock);

}  // namespace tarnix::testing
