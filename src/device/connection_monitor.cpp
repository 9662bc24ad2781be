#include "device/connection_monitor.h"

#include <fcntl.h>
#include <unistd.h>

#include "device/interface_match.h"
#include "device/keyboard_arrival.h"

namespace tarnix {

ConnectionMonitor::ConnectionMonitor(DeviceLink& link, MainWindowSink& window, TrayIconState& tray,
                                     UserPrompt& prompt, const TextLookup& texts,
                                     MonitorIntervals intervals)
    : link_(link),
      window_(window),
      tray_(tray),
      prompt_(prompt),
      texts_(texts),
      intervals_(intervals) {}

ConnectionMonitor::~ConnectionMonitor() {
    Stop();
}

void ConnectionMonitor::Start() {
    thread_ = std::thread([this] { Run(); });
}

void ConnectionMonitor::Stop() {
    stop_.RequestStop();
    if (thread_.joinable()) thread_.join();
}

void ConnectionMonitor::Run() {
    if (!ProbePass()) return;
    bool firstScan = true;
    while (!stop_.StopRequested()) {
        if (!Scan(firstScan)) return;
        const bool present = link_.State().devicePresent;
        if (!stop_.SleepFor(present ? intervals_.present : intervals_.absent)) return;
    }
}

// Looks once for the keyboard and reads its status block, so the keyboard is awake before the
// real scan; the interface is closed again.
bool ConnectionMonitor::ProbePass() {
    HidDevice& device = link_.CommandDevice();
    if (!device.Enumerate()) return false;
    while (const auto path = device.NextPath()) {
        std::unique_lock lock(link_.DeviceLock());
        if (!OpenKeyboardInterface(device, *path, KeyboardInterface::Command)) continue;
        lock.unlock();
        link_.State().devicePresent = true;
        StatusBlock status{};
        // Only wakes the keyboard; the real scan reads the status block again.
        static_cast<void>(link_.DevReadStatus(status));
        lock.lock();
        device.Close();
        break;
    }
    device.FreePathList();
    link_.State().devicePresent = false;
    return true;
}

bool ConnectionMonitor::Scan(bool& firstScan) {
    DeviceState& state = link_.State();
    if (state.devicePresent && !StillPresent()) {
        state.devicePresent = false;
        OnConnectionChanged(false);
    }
    if (state.devicePresent) return true;
    if (!link_.CommandDevice().Enumerate()) return false;
    if (FindKeyboard()) OnConnectionChanged(true);
    if (firstScan) {
        firstScan = false;
        OnConnectionChanged(state.devicePresent);
        if (!state.devicePresent) state.firstConnectionHandled = true;
    }
    link_.CommandDevice().FreePathList();
    return true;
}

// The stored path must still open (without access rights, as a presence check), and the open
// interface must not have hung up: a node number taken again by another device after a quick
// re-plug would otherwise pass.
bool ConnectionMonitor::StillPresent() {
    HidDevice& device = link_.CommandDevice();
    const int probe = ::open(device.Path().c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0) return false;
    ::close(probe);
    return !device.HungUp();
}

bool ConnectionMonitor::FindKeyboard() {
    HidDevice& device = link_.CommandDevice();
    while (const auto path = device.NextPath()) {
        std::lock_guard lock(link_.DeviceLock());
        if (OpenArrivedKeyboard(link_, *path)) return true;
    }
    return false;
}

void ConnectionMonitor::OnConnectionChanged(bool connected) {
    DeviceState& state = link_.State();
    if (connected == announced_) return;
    if (!connected) {
        state.activeProfile = -1;
        window_.SendMessage(kMsgKeyboardLost, 0, 0);
        window_.HideWindow();
        tray_.SetTrayIconState(false, kIconAbsent);
    } else {
        if (!ReadArrivalState(link_)) {
            // Shown without waiting for OK, so the monitor keeps watching; a keyboard that has
            // left again by the time it would show needs no message.
            prompt_.Notify(texts_.Text("MAIN_DEFAULT_MATRIX_PROMPT"),
                           [&state] { return state.devicePresent.load(); });
        }
        window_.SendMessage(kMsgKeyboardFound, kTagProf, 0);
        tray_.SetTrayIconState(false, kIconPresent);
    }
    announced_ = connected;
    if (!state.firstConnectionHandled) {
        if (connected) window_.PostMessage(kMsgOpen, kTagOpen, 0);
        state.firstConnectionHandled = true;
    }
}

}  // namespace tarnix
