// Runs tarnix-sim in a fresh folder for one test: starts it, waits for "ready", talks to its
// control socket, reads its request log, and stops it again.
#pragma once

#include <sys/types.h>

#include <filesystem>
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
    HidRoots Roots() const { return {folder_ + "/sys", folder_ + "/dev"}; }
    std::string CommandNode() const { return folder_ + "/dev/hidraw2"; }

    // Sends one control command and returns the answer line ("ok ..." or "error ...").
    std::string Control(const std::string& command) const;
    // The bytes of a memory area ("dump AREA [PROFILE]"); empty when the simulator refused.
    std::vector<std::uint8_t> Dump(const std::string& what) const;
    // The requests the keyboard received since the last ClearRequests, as lower-case hex lines.
    std::vector<std::string> Requests() const;
    void ClearRequests() { skipped_ += Requests().size(); }

  private:
    std::string folder_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    bool ready_ = false;
    std::size_t skipped_ = 0;
};

// Skips the test where FUSE is missing (no /dev/fuse); fails it when FUSE is there but the
// simulator did not start.
#define TARNIX_REQUIRE_SIMULATOR(sim)                                              \
    do {                                                                           \
        if (!(sim).Ready() && !std::filesystem::exists("/dev/fuse")) {             \
            GTEST_SKIP() << "no /dev/fuse here: the simulator cannot serve nodes"; \
        }                                                                          \
        ASSERT_TRUE((sim).Ready()) << "tarnix-sim did not start";                  \
    } while (false)

// The hex line of a request as the simulator logs it.
std::string HexOf(const std::uint8_t* bytes, std::size_t size);

}  // namespace tarnix::testing
