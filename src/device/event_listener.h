// The thread that reads the keyboard's consumer-control interface and turns the keyboard's own
// events into main-window actions: 0x0401 reload the lighting (timer 1051), 0x0402 the keyboard
// was reset (timer 1053), 0x1811 / 0x1810 indicator icon on / off.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "device/device_change_watch.h"
#include "device/hid_device.h"
#include "platform/main_window_sink.h"
#include "platform/stop_signal.h"

namespace tarnix {

inline constexpr std::uint16_t kEventLightingChanged = 0x0401;
inline constexpr std::uint16_t kEventKeyboardReset = 0x0402;
inline constexpr std::uint16_t kEventIndicatorOn = 0x1811;
inline constexpr std::uint16_t kEventIndicatorOff = 0x1810;

// Applies icon changes one at a time, in the order they came, on a thread of its own so the
// listener never waits for the tray.
class IconSwitcher {
  public:
    explicit IconSwitcher(TrayIconState& tray);
    ~IconSwitcher();
    IconSwitcher(const IconSwitcher&) = delete;
    IconSwitcher& operator=(const IconSwitcher&) = delete;

    void Switch(bool indicator);

  private:
    void Run();

    TrayIconState& tray_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<bool> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

class EventListener {
  public:
    EventListener(HidRoots roots, MainWindowSink& window, TrayIconState& tray);
    ~EventListener();
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    void Start();
    // Wakes a blocked read and ends the thread.
    void Stop();

  private:
    void Run();
    void Listen();
    void Act(std::uint16_t usage);

    // Whether to look for the interface again.
    bool WaitForChange();

    HidDevice eventDevice_;
    DeviceChangeWatch changes_;
    MainWindowSink& window_;
    IconSwitcher icons_;
    StopSignal stop_;
    std::thread thread_;
};

}  // namespace tarnix
