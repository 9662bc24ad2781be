// tarnix-sim's keyboard for a test, in the test's own process: the same options and control
// language as the simulator program, the firmware behind an in-process transport, and a finder
// for the connection monitor. The keyboard's event interface is not offered.
#pragma once

#include <string>
#include <vector>

#include "device/hid_device.h"
#include "support/in_process_finder.h"
#include "support/in_process_keyboard.h"

namespace tarnix::testing {

class InProcessSimulator {
  public:
    // tarnix-sim's options ("--unplugged", "--firmware N", "--reply-echo none", ...); without a
    // folder.
    explicit InProcessSimulator(const std::vector<std::string>& options = {});

    // False when the options were not understood (the keyboard then has factory settings).
    bool Ready() const { return parsed_.ready; }
    InProcessKeyboard& Keyboard() { return keyboard_; }
    InProcessKeyboardFinder& Finder() { return finder_; }
    // Roots under which no hidraw node is found, for whatever still looks for nodes.
    HidRoots NoNodes() const { return {"/nonexistent-sysfs", "/nonexistent-dev"}; }

    std::string Control(const std::string& command) { return keyboard_.Control(command); }
    std::vector<std::uint8_t> Dump(const std::string& what) { return keyboard_.Dump(what); }
    std::vector<std::string> Requests() const { return keyboard_.Requests(); }
    void ClearRequests() { keyboard_.ClearRequests(); }

  private:
    struct Parsed {
        bool ready = false;
        tarnix_sim::FirmwareConfig firmware;
        bool startUnplugged = false;
    };
    static Parsed Parse(const std::vector<std::string>& options);

    Parsed parsed_;
    InProcessKeyboard keyboard_;
    InProcessKeyboardFinder finder_{keyboard_};
};

}  // namespace tarnix::testing
