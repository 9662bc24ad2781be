// What an exchange with the keyboard costs the host, what watching for the keyboard costs while
// nothing happens, and how soon its arrival and removal are noticed, measured against the
// simulator.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "device/connection_monitor.h"
#include "device/device_link.h"
#include "device/event_listener.h"
#include "device/hid_keyboard_finder.h"
#include "device/interface_match.h"
#include "simulator_process.h"

namespace tarnix {
namespace {

class NullWindow final : public MainWindowSink {
  public:
    std::intptr_t SendMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
    void SetTimer(unsigned, unsigned) override {}
    void HideWindow() override {}
};
// Notes when the monitor announced the keyboard's arrival or removal.
class TimingWindow final : public MainWindowSink {
  public:
    using Clock = std::chrono::steady_clock;
    std::intptr_t SendMessage(unsigned message, std::uintptr_t, std::intptr_t) override {
        std::lock_guard lock(mutex_);
        if (message == kMsgKeyboardFound || message == kMsgKeyboardLost) {
            present_ = message == kMsgKeyboardFound;
            changed_ = Clock::now();
            announced_.notify_all();
        }
        return 0;
    }
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
    void SetTimer(unsigned, unsigned) override {}
    void HideWindow() override {}
    // When the keyboard was last announced as `present`, or nothing within 10 s.
    std::optional<Clock::time_point> WaitFor(bool present) {
        std::unique_lock lock(mutex_);
        if (!announced_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return present_ == present; })) {
            return std::nullopt;
        }
        return changed_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable announced_;
    bool present_ = false;
    Clock::time_point changed_;
};

class NullTray final : public TrayIconState {
  public:
    void SetTrayIconState(bool, int) override {}
};
class NullTexts final : public TextLookup {
  public:
    std::string Text(std::string_view) const override { return {}; }
};

// The connection monitor as the program sets it up: device events, the fallback looks far off.
template <typename Window>
struct ProgramMonitor {
    explicit ProgramMonitor(const testing::SimulatorProcess& sim)
        : link(sim.Roots()), changes(sim.Roots()) {}
    DeviceLink link;
    Window window;
    NullTray tray;
    SilentPrompt prompt;
    NullTexts texts;
    HidKeyboardFinder finder;
    DeviceChangeWatch changes;
    ConnectionMonitor monitor{link, finder, window, tray, prompt, texts, {}, &changes};
};

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Status reads, one exchange each, at the given simulator latency. The simulator makes a reply
// readable `latency` ms after its request, so one latency is the floor of an exchange; the
// counter "floor_ratio" compares the wall time with it (a real keyboard polled every 1 ms needs
// one poll interval for the request and one for the reply: twice that floor).
void BM_Exchange(benchmark::State& state) {
    const auto latency = state.range(0);
    testing::SimulatorProcess sim({"--latency-ms", std::to_string(latency)});
    DeviceLink link(sim.Roots());
    if (!sim.Ready() || !OpenKeyboardInterface(link.CommandDevice(), sim.CommandNode(),
                                               KeyboardInterface::Command)) {
        state.SkipWithError("simulator not available");
        return;
    }
    link.StateWriter().devicePresent = true;
    StatusBlock status{};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (link.DevReadStatus(status) != kDevOk) state.SkipWithError("exchange failed");
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double perExchange =
        wall.count() /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["exchange_us"] = perExchange * 1e6;
    if (latency > 0) {
        state.counters["floor_ratio"] = perExchange / (static_cast<double>(latency) / 1000.0);
    }
}
BENCHMARK(BM_Exchange)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// CPU time of this process per minute while the monitor and the event listener watch a present
// (0) or absent (1) keyboard, as the program sets them up, and nothing else happens.
void BM_MonitorIdle(benchmark::State& state) {
    const bool absent = state.range(0) != 0;
    testing::SimulatorProcess sim(absent ? std::vector<std::string>{"--unplugged"}
                                         : std::vector<std::string>{});
    ProgramMonitor<NullWindow> watching(sim);
    EventListener listener(sim.Roots(), watching.window, watching.tray);
    watching.monitor.Start();
    listener.Start();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past the first scan and connection
    const auto watched = std::chrono::seconds(10);
    double cpu = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        std::this_thread::sleep_for(watched);
        cpu = ProcessCpuSeconds() - before;
    }
    watching.monitor.Stop();
    listener.Stop();
    state.counters["cpu_ms_per_minute"] =
        cpu * 1000.0 * 60.0 / static_cast<double>(watched.count());
    state.counters["core_percent"] = cpu * 100.0 / static_cast<double>(watched.count());
}
BENCHMARK(BM_MonitorIdle)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// From the simulator's plug or unplug (its control answered) to the monitor's announcement, as
// the program watches: device events with the fallback looks far off. The counters are the mean
// and the longest of each.
void BM_NoticeArrivalAndRemoval(benchmark::State& state) {
    testing::SimulatorProcess sim;
    ProgramMonitor<TimingWindow> watching(sim);
    TimingWindow& window = watching.window;
    watching.monitor.Start();
    if (!sim.Ready() || !window.WaitFor(true)) {
        state.SkipWithError("the keyboard was not found");
        return;
    }
    using Ms = std::chrono::duration<double, std::milli>;
    double removalSum = 0, removalLongest = 0, arrivalSum = 0, arrivalLongest = 0;
    for (auto _ : state) {
        const auto unplugged = TimingWindow::Clock::now();
        sim.Control("unplug");
        const auto lost = window.WaitFor(false);
        const auto plugged = TimingWindow::Clock::now();
        sim.Control("plug");
        const auto found = window.WaitFor(true);
        if (!lost || !found) {
            state.SkipWithError("a change was not noticed within 10 s");
            break;
        }
        const double removal = Ms(*lost - unplugged).count();
        const double arrival = Ms(*found - plugged).count();
        removalSum += removal;
        arrivalSum += arrival;
        removalLongest = std::max(removalLongest, removal);
        arrivalLongest = std::max(arrivalLongest, arrival);
    }
    watching.monitor.Stop();
    const double rounds =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["removal_ms"] = removalSum / rounds;
    state.counters["removal_longest_ms"] = removalLongest;
    state.counters["arrival_ms"] = arrivalSum / rounds;
    state.counters["arrival_longest_ms"] = arrivalLongest;
}
BENCHMARK(BM_NoticeArrivalAndRemoval)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnix

BENCHMARK_MAIN();
