/*
 * Waits on one thread for the keyboard's event interface, reads its reports and turns a known
 * first usage into a window timer or an icon change. Run finds and opens the interface, Listen
 * blocks on it until a read fails, and WaitForChange then paces the next search. Icon changes go
 * through a queue to a second thread, where the tray is called. Stop must set the flag, interrupt
 * the watch and close the device before it joins, since the thread may be blocked in either wait.
 */
#include "device/event_listener.h"

#include "device/interface_match.h"

namespace tarnix {
namespace {

// Without device events the interface is looked for every second; with them, now and then in
// case one was missed.
constexpr std::chrono::milliseconds kRescanInterval{1000};
constexpr std::chrono::milliseconds kWatchedRescanInterval{10000};
constexpr std::chrono::milliseconds kIconPause{1};

}  // namespace

// thread_ is declared last, so the mutex, queue and flag that Run uses exist before it starts.
IconSwitcher::IconSwitcher(TrayIconState& tray) : tray_(tray), thread_([this] { Run(); }) {}

IconSwitcher::~IconSwitcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void IconSwitcher::Switch(bool indicator) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(indicator);
    }
    wake_.notify_all();
}

void IconSwitcher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        // Stopping wins over queued changes, which are dropped.
        if (stopping_) return;
        const bool indicator = pending_.front();
        pending_.pop_front();
        // Unlocked during the tray call and the pause, so Switch does not wait for either.
        lock.unlock();
        tray_.SetTrayIconState(indicator, 0);
        std::this_thread::sleep_for(kIconPause);
        lock.lock();
    }
}

EventListener::EventListener(HidRoots roots, MainWindowSink& window, TrayIconState& tray)
    : eventDevice_(roots), changes_(roots), window_(window), icons_(tray) {}

EventListener::~EventListener() {
    Stop();
}

void EventListener::Start() {
    thread_ = std::thread([this] { Run(); });
}

void EventListener::Stop() {
    // The flag comes first, so a thread woken by the next two calls sees it and leaves.
    stop_.RequestStop();
    changes_.Interrupt();
    eventDevice_.Close();
    if (thread_.joinable()) thread_.join();
}

void EventListener::Run() {
    while (!stop_.StopRequested()) {
        if (!eventDevice_.Enumerate()) return;
        while (const auto path = eventDevice_.NextPath()) {
            if (!OpenKeyboardInterface(eventDevice_, *path, KeyboardInterface::Event)) continue;
            // A stop that came while the interface was opening finds nothing to close.
            if (stop_.StopRequested()) break;
            Listen();
            break;
        }
        eventDevice_.Close();
        eventDevice_.FreePathList();
        if (!WaitForChange()) return;
    }
}

bool EventListener::WaitForChange() {
    const auto wait = changes_.Watching() ? kWatchedRescanInterval : kRescanInterval;
    return changes_.Wait(wait) != DeviceChangeWatch::Wake::Interrupted && !stop_.StopRequested();
}

// Reads reports until the keyboard leaves or the interface is closed.
void EventListener::Listen() {
    const std::size_t length = eventDevice_.Capabilities().inputReportLength;
    std::vector<std::uint8_t> report(length);
    std::size_t got = 0;
    // Without a timeout, a quiet keyboard holds the read until Close cancels it.
    while (eventDevice_.Read(report, got, std::nullopt)) {
        eventDevice_.ParseInputReport(std::span(report).first(got));
        const std::vector<InputItem>& items = eventDevice_.InputItems();
        // An item list whose first entry names no usage causes no action.
        if (!items.empty() && items.front().isButtonList && !items.front().usageList.empty()) {
            Act(items.front().usageList.front());
        }
    }
}

void EventListener::Act(std::uint16_t usage) {
    switch (usage) {
        case kEventLightingChanged:
            window_.SetTimer(kTimerLightingReload, 0);
            break;
        case kEventKeyboardReset:
            window_.SetTimer(kTimerKeyboardReset, 0);
            break;
        case kEventIndicatorOn:
            icons_.Switch(true);
            break;
        case kEventIndicatorOff:
            icons_.Switch(false);
            break;
        default:
            break;
    }
}

}  // namespace tarnix
