// What the device link needs from the keyboard's command interface: whole reports written and
// read with timeouts, and the node's name (the lock that keeps other processes off the keyboard
// is named after it). HidDevice is the real one; tests may put a keyboard in the same process
// behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarnix {

class CommandTransport {
  public:
    virtual ~CommandTransport() = default;

    // One whole report with a timeout in milliseconds (nothing: wait until it comes or the
    // transfer is cancelled). A transfer that ended never writes into `buffer` afterwards.
    virtual bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                      std::optional<int> timeoutMs) = 0;
    virtual bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
                       std::optional<int> timeoutMs) = 0;
    virtual const std::string& Path() const = 0;
};

}  // namespace tarnix
