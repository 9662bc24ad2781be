// The thread that finds the keyboard (through a KeyboardFinder) and keeps it open on the link,
// and tells the main window when it arrives ('PROF', and once after start 'OPEN') or leaves
// (18259). It looks again whenever a DeviceChangeWatch reports a change, and otherwise only now
// and then in case an event was missed; without events it checks every 100 ms that the keyboard
// is still there (every 1000 ms while it is absent).
#pragma once

#include <thread>

#include "device/device_change_watch.h"
#include "device/device_link.h"
#include "device/keyboard_finder.h"
#include "platform/main_window_sink.h"
#include "platform/stop_signal.h"
#include "platform/user_prompt.h"
#include "ui/text/text_lookup.h"

namespace tarnix {

struct MonitorIntervals {
    std::chrono::milliseconds present{100};
    std::chrono::milliseconds absent{1000};
    // Between two looks while device events come.
    std::chrono::milliseconds watched{10000};
};

class ConnectionMonitor {
  public:
    // `link`, `finder` and `changes` outlive the monitor; without `changes` it keeps looking.
    ConnectionMonitor(DeviceLink& link, KeyboardFinder& finder, MainWindowSink& window,
                      TrayIconState& tray, UserPrompt& prompt, const TextLookup& texts,
                      MonitorIntervals intervals = {}, DeviceChangeWatch* changes = nullptr);
    ~ConnectionMonitor();
    ConnectionMonitor(const ConnectionMonitor&) = delete;
    ConnectionMonitor& operator=(const ConnectionMonitor&) = delete;

    void Start();
    // Ends the thread after its current step (an exchange ends within its timeouts).
    void Stop();

  private:
    void Run();
    // One pass of the loop; false when the bus cannot be looked at and the thread must end.
    bool Scan(bool& firstScan);
    // Until the next look; false when a stop was asked for.
    bool WaitForChange(bool present);
    void OnConnectionChanged(bool connected);

    DeviceLink& link_;
    KeyboardFinder& finder_;
    MainWindowSink& window_;
    TrayIconState& tray_;
    UserPrompt& prompt_;
    const TextLookup& texts_;
    MonitorIntervals intervals_;
    DeviceChangeWatch* changes_;
    bool announced_ = false;  // the state OnConnectionChanged last announced
    StopSignal stop_;
    std::thread thread_;
};

}  // namespace tarnix
