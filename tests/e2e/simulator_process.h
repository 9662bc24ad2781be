// Runs tarnix-sim in a fresh folder for one test: starts it, waits for "ready", talks to its
// control socket, reads its request log, and stops it again.
//
// With TARNIX_SIM_TRANSPORT=uhid in the environment the simulator serves the keyboard through
// the kernel's /dev/uhid, and the tests meet the real kernel's hidraw nodes under /sys and /dev
// (the kernel test runs them so, in a virtual machine).
//
// With TARNIX_SIM_REPLY_ECHO=command or none the simulator is started with that --reply-echo
// (unless the test asks for one itself): the same tests then meet a keyboard whose replies repeat
// less of their requests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <ios>
#include <string>
#include <vector>

#include "device/hid_device.h"

namespace tarnix::testing {

class SimulatorProcess {
  public:
    explicit SimulatorProcess(const std::vector<std::string>& options = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Folder() const { return folder_; }
    HidRoots Roots() const { return roots_; }
    // The node of one of the keyboard's interfaces (0 boot keyboard, 1 events, 2 commands), as
    // its sysfs record shows it; empty while the keyboard is absent.
    std::string Node(unsigned interfaceNumber) const;
    std::string CommandNode() const { return Node(2); }

    // Sends one control command and returns the answer line ("ok ..." or "error ...").
    std::string Control(const std::string& command) const;
    // The bytes of a memory area ("dump AREA [PROFILE]"); empty when the simulator refused.
    std::vector<std::uint8_t> Dump(const std::string& what) const;
    // The requests the keyboard received since the last ClearRequests, as lower-case hex lines.
    std::vector<std::string> Requests() const;
    void ClearRequests();

  private:
    std::string folder_;
    bool uhid_ = false;
    HidRoots roots_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    bool ready_ = false;
    // Where the requests since the last ClearRequests start in the log: a long run reads only
    // what is new.
    std::streamoff skippedBytes_ = 0;
};

// The device file the simulator serves through ("/dev/fuse" or "/dev/uhid").
const char* SimulatorTransportDevice();

// Skips the test where the simulator's transport is missing (no /dev/fuse, or no /dev/uhid);
// fails it when the transport is there but the simulator did not start.
#define TARNIX_REQUIRE_SIMULATOR(sim)                                                  \
    do {                                                                               \
        if (!(sim).Ready() &&                                                          \
            !std::filesystem::exists(::tarnix::testing::SimulatorTransportDevice())) { \
            GTEST_SKIP() << "no " << ::tarnix::testing::SimulatorTransportDevice()     \
                         << " here: the simulator cannot serve nodes";                 \
        }                                                                              \
        ASSERT_TRUE((sim).Ready()) << "tarnix-sim did not start";                      \
    } while (false)

// The hex line of a request as the simulator logs it.
std::string HexOf(const std::uint8_t* bytes, std::size_t size);

}  // namespace tarnix::testing
