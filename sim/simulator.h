// The simulated keyboard as one running whole: firmware, transport (FUSE nodes and sysfs records,
// or uhid devices), the control channel, the request log, the state file and the clock that
// releases replies.
//
// Threads, each with one owner and a stop path:
//   - the transport's thread (FUSE serving or uhid events), stopped by its Shutdown;
//   - the reply clock (here), stopped by Stop;
//   - the control socket thread (ControlServer), stopped by Stop;
//   - the caller's thread, which reads standard input and signals (main).
// One mutex guards the firmware, the transport and the plug state.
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
#include "firmware/control.h"
#include "firmware/firmware.h"
#include "firmware/options.h"
#include "firmware/request_log.h"
#include "keyboard_transport.h"

namespace tarnix_sim {

class Simulator : private DeviceHooks, private TransportListener {
  public:
    explicit Simulator(Options options);
    ~Simulator() override;

    // Creates the folder, starts the transport, brings the keyboard in (unless it starts
    // unplugged) and opens the control socket. `warnings` collects what the user should know
    // (a state file that was not trusted).
    bool Start(std::string& why, std::vector<std::string>& warnings);
    // Executes one control line; safe from any thread.
    std::string Execute(std::string_view line);
    // Takes the keyboard away, stops the transport and removes what Start created (the request
    // log stays).
    void Stop();

    // Readable once the simulator cannot go on (its transport failed from outside).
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
    // TransportListener.
    void OnCommandReport(const Report& report) override;
    void OnTransportLost() override;

    bool Arrive(std::string& why);  // lock held
    void Leave();                   // lock held
    void SaveStateIfChanged();      // lock held
    void RunClock();

    Options options_;
    bool created_dir_ = false;

    std::mutex lock_;
    std::condition_variable clock_wake_;
    Firmware firmware_;
    Control control_;
    std::unique_ptr<KeyboardTransport> transport_;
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
