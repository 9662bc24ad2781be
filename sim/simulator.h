// The simulated keyboard as one running whole: firmware, device nodes, sysfs records, the
// control channel, the request log, the state file and the clock that releases replies.
//
// Threads, each with one owner and a stop path:
//   - the FUSE serving thread (DeviceNodes), stopped by DeviceNodes::Shutdown;
//   - the reply clock (here), stopped by Stop;
//   - the control socket thread (ControlServer), stopped by Stop;
//   - the caller's thread, which reads standard input and signals (main).
// One mutex guards the firmware, the nodes and the plug state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "control_server.h"
#include "device_nodes.h"
#include "firmware/control.h"
#include "firmware/firmware.h"
#include "firmware/options.h"
#include "firmware/request_log.h"
#include "sysfs_tree.h"

namespace tarnix_sim {

class Simulator : private DeviceHooks, private DeviceNodes::Listener {
  public:
    explicit Simulator(Options options);
    ~Simulator() override;

    // Creates the folders, mounts the nodes, brings the keyboard in (unless it starts
    // unplugged) and opens the control socket. `warnings` collects what the user should know
    // (a state file that was not trusted).
    bool Start(std::string& why, std::vector<std::string>& warnings);
    // Executes one control line; safe from any thread.
    std::string Execute(std::string_view line);
    // Takes the keyboard away, unmounts and removes what Start created (the request log stays).
    void Stop();

    // Readable once the simulator cannot go on (its mount was taken away from outside).
    int failure_fd() const { return failure_fd_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct PendingReply {
        Clock::time_point due;
        std::uint64_t order;
        Report reply;
        bool operator>(const PendingReply& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    // DeviceHooks, lock held.
    std::string Plug() override;
    std::string Unplug() override;
    std::string SendEvent(std::uint16_t usage) override;
    // DeviceNodes::Listener.
    void OnCommandReport(const Report& report) override;
    void OnSessionLost() override;

    bool Arrive(std::string& why);  // lock held
    void Leave();                   // lock held
    void SaveStateIfChanged();      // lock held
    void RunClock();

    Options options_;
    std::string dev_dir_;
    bool created_dir_ = false;
    bool created_dev_dir_ = false;

    std::mutex lock_;
    std::condition_variable clock_wake_;
    Firmware firmware_;
    Control control_;
    DeviceNodes nodes_;
    SysfsTree sysfs_;
    RequestLog log_;
    std::unique_ptr<ControlServer> server_;

    bool plugged_ = false;
    bool stopping_ = false;
    std::optional<Clock::time_point> return_from_boot_;
    std::priority_queue<PendingReply, std::vector<PendingReply>, std::greater<>> replies_;
    std::uint64_t reply_order_ = 0;
    std::uint64_t saved_change_count_ = 0;
    std::string last_save_error_;
    std::thread clock_;
    int failure_fd_ = -1;
    bool started_ = false;
};

}  // namespace tarnix_sim
