// The control language of the simulator: one command per line, one answer line per command,
// starting "ok" or "error" followed by a short reason (or, for dump, the bytes in hex).
//
//   plug | unplug                  the keyboard arrives / leaves
//   event USAGE                    the keyboard reports USAGE on its event interface
//   fault noreply COUNT [AT]       COUNT requests from the AT-th on (default: the next) are
//                                  processed, their replies lost
//   fault late MS [AT]             the AT-th request's reply arrives MS late (default: the
//                                  next reply that is sent)
//   fault refuse 0xFF|0xFE AT      the AT-th request from now is refused with that status
//   fault unplug AT                the AT-th request from now unplugs the keyboard instead
//   fault other AT                 the AT-th request from now gets the previous reply
//   fault clear                    disarms every fault
//   latency MS                     time from a request to its reply
//   dump AREA [PROFILE]            status, lighting, keyblock, macro, colors, default
//   set firmware N | set profile P
//   reset                          memory back to factory content
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "firmware.h"

namespace tarnix_sim {

// What the control language needs from the device side. Every call returns an empty string
// when it worked, else the reason it did not.
class DeviceHooks {
  public:
    virtual ~DeviceHooks() = default;
    virtual std::string Plug() = 0;
    virtual std::string Unplug() = 0;
    virtual std::string SendEvent(std::uint16_t usage) = 0;
};

class Control {
  public:
    static constexpr std::uint16_t kMaxEventUsage = 0x1FFF;

    Control(Firmware& firmware, DeviceHooks& device) : firmware_(firmware), device_(device) {}

    // The answer line, without a line end.
    std::string Execute(std::string_view line);

  private:
    std::string Fault(std::span<const std::string_view> words);
    std::string Dump(std::span<const std::string_view> words);
    std::string Set(std::span<const std::string_view> words);

    Firmware& firmware_;
    DeviceHooks& device_;
};

}  // namespace tarnix_sim
