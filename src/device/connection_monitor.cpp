/*
 * Runs the loop that follows the keyboard's coming and going on a thread of its own. Run wakes the
 * keyboard once, then alternates Scan, which compares the link's state with the bus, and
 * WaitForChange, which sleeps until a device event, a timeout or a stop. Scan reports through
 * OnConnectionChanged, which passes a change on to the window and the tray and drops repeats.
 */
#include "device/connection_monitor.h"

#include "device/keyboard_arrival.h"

namespace tarnix {

ConnectionMonitor::ConnectionMonitor(DeviceLink& link, KeyboardFinder& finder,
                                     MainWindowSink& window, TrayIconState& tray,
                                     UserPrompt& prompt, const TextLookup& texts,
                                     MonitorIntervals intervals, DeviceChangeWatch* changes)
    : link_(link),
      finder_(finder),
      window_(window),
      tray_(tray),
      prompt_(prompt),
      texts_(texts),
      intervals_(intervals),
      changes_(changes) {}

ConnectionMonitor::~ConnectionMonitor() {
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the process.
    Stop();
}

void ConnectionMonitor::Start() {
    thread_ = std::thread([this] { Run(); });
}

void ConnectionMonitor::Stop() {
    // Set before the interrupt, so the woken thread already finds the request. A second Stop is
    // harmless, as the thread is no longer joinable.
    stop_.RequestStop();
    if (changes_ != nullptr) changes_->Interrupt();
    if (thread_.joinable()) thread_.join();
}

void ConnectionMonitor::Run() {
    // Wakes the keyboard before the real scan.
    if (!finder_.Wake(link_)) return;
    bool firstScan = true;
    while (!stop_.StopRequested()) {
        if (!Scan(firstScan)) return;
        if (!WaitForChange(link_.State().devicePresent)) return;
    }
}

bool ConnectionMonitor::WaitForChange(bool present) {
    const std::chrono::milliseconds polling = present ? intervals_.present : intervals_.absent;
    if (changes_ == nullptr) return stop_.SleepFor(polling);
    const auto wait = changes_->Watching() ? intervals_.watched : polling;
    return changes_->Wait(wait) != DeviceChangeWatch::Wake::Interrupted && !stop_.StopRequested();
}

bool ConnectionMonitor::Scan(bool& firstScan) {
    DeviceState& state = link_.StateWriter();
    // There is no return after a loss, so a keyboard plugged in again is searched for in the same
    // pass.
    if (state.devicePresent && !finder_.StillPresent(link_)) {
        state.devicePresent = false;
        OnConnectionChanged(false);
    }
    if (state.devicePresent) return true;
    const KeyboardFinder::Search search = finder_.Find(link_);
    if (search == KeyboardFinder::Search::Failed) return false;
    if (search == KeyboardFinder::Search::Found) OnConnectionChanged(true);
    if (firstScan) {
        firstScan = false;
        OnConnectionChanged(state.devicePresent);
        // With no keyboard at the first look the opening counts as handled, so one that arrives
        // later doesn't post kMsgOpen.
        if (!state.devicePresent) state.firstConnectionHandled = true;
    }
    return true;
}

void ConnectionMonitor::OnConnectionChanged(bool connected) {
    DeviceState& state = link_.StateWriter();
    // announced_ starts as false, so an absent keyboard at start sends no kMsgKeyboardLost.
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
