// What starting the program costs: from constructing the main window to its initialisation
// (hidden, tray ready), and to the keyboard loaded after 'PROF', against the simulator with the
// real skin; the resident memory once a keyboard with 100 macros is loaded; how long the window's
// event loop goes unserved while Apply or a restore writes the keyboard; and how long the window
// waits for the configuration while a load waits for the keyboard.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <memory>

#include "app/main_window_controls.h"
#include "app/tarnix_dlg.h"
#include "device/keyboard_arrival.h"
#include "model/archive_file.h"
#include "model/default_key_block.h"
#include "model/key_map_writer.h"
#include "model/macro_store.h"
#include "simulator_process.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

struct Program {
    explicit Program(const testing::SimulatorProcess& sim)
        : paths(AppPaths::ForProgramFolder(TARNIX_PROGRAM_DIR "/", "tarnix")),
          settings(home.File("settings.ini")),
          language(paths.programFolder, settings, [] { return std::uint16_t{1033}; }),
          window(Services(sim)) {}
    // The file dialogs answer with `chosen`.
    MainWindowServices Services(const testing::SimulatorProcess& sim) {
        MainWindowServices services{
            paths, settings, language, prompt, {sim.Roots()}, home.Folder() + "data/", true};
        const auto choose = [this](QWidget*, const QString&) { return chosen; };
        services.fileChoice = {choose, choose};
        return services;
    }
    QString chosen;
    testing::TempFolder home;
    AppPaths paths;
    SettingsStore settings;
    Language language;
    SilentPrompt prompt;
    CTarnixDlg window;
};

bool KeyboardLoaded(Program& program) {
    return QTest::qWaitFor([&] { return program.window.Button(control::kProfile1)->Selected(); },
                           20000);
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void BM_StartupToInitialised(benchmark::State& state) {
    testing::SimulatorProcess sim({"--unplugged"});
    for (auto _ : state) {
        Program program(sim);
        program.window.OnInitDialog();
        if (!QTest::qWaitFor([&] { return program.window.Initialised(); }, 10000)) {
            state.SkipWithError("the window did not initialise");
        }
    }
}
BENCHMARK(BM_StartupToInitialised)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StartupToKeyboardLoaded(benchmark::State& state) {
    testing::SimulatorProcess sim;
    for (auto _ : state) {
        Program program(sim);
        program.window.OnInitDialog();
        if (!KeyboardLoaded(program)) state.SkipWithError("the keyboard was not loaded");
    }
}
BENCHMARK(BM_StartupToKeyboardLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class NoTexts final : public TextLookup {
  public:
    std::string Text(std::string_view) const override { return {}; }
};

// Writes 100 small macros to the keyboard through the device layer alone, so that no window
// has lived in this process before the one measured.
bool WriteHundredMacros(const testing::SimulatorProcess& sim) {
    DeviceLink link(sim.Roots());
    if (!sim.Ready() || !ConnectKeyboard(link, BuiltInDefaultKeyBlock())) return false;
    link.DevGetActiveProfile();
    ConfigStore store;
    store.Replace(FreshConfig());
    std::vector<MacroRecord>& macros = store.Config().macros;
    macros.resize(kMaxMacros);
    for (int i = 0; i < kMaxMacros; ++i) {
        macros[i].id = static_cast<std::uint16_t>(i + 1);
        macros[i].cycleCount = 1;
        macros[i].SetName(u"M" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
        macros[i].actions[0] = {10, 0x1E, 0};
        macros[i].actions[1] = {10, 0x1E, 1};
        macros[i].actionCount = 2;
    }
    store.SetMatchesKeyboard(true);  // stands for the keyboard's own: the commit asks nothing
    SilentPrompt prompt;
    NoTexts texts;
    std::lock_guard lock(store.ConfigLock());
    const testing::TempFolder folder;
    return KeyMapWriter{store, link, prompt, texts, folder.File("data")}.CommitConfig(true);
}

// The resident memory of this process once the window has started (quietly, in the notification
// area) and loaded a keyboard that holds 100 macros, and once the window is shown; "before" is
// the process with Qt started and no window yet.
void BM_ResidentWithHundredMacros(benchmark::State& state) {
    testing::SimulatorProcess sim({"--macro-capacity-units", "255"});
    if (!WriteHundredMacros(sim)) {
        state.SkipWithError("the macros were not written");
        return;
    }
    const double before = ResidentMiB();
    double loaded = 0;
    double shown = 0;
    double hiddenAgain = 0;
    std::size_t macroCount = 0;
    for (auto _ : state) {
        Program program(sim);
        program.window.OnInitDialog();
        if (!KeyboardLoaded(program)) state.SkipWithError("the keyboard was not loaded");
        loaded = ResidentMiB();
        program.window.show();
        if (!QTest::qWaitForWindowExposed(&program.window)) state.SkipWithError("not shown");
        QTest::qWait(200);  // the first paint
        shown = ResidentMiB();
        program.window.hide();
        QTest::qWait(200);
        hiddenAgain = ResidentMiB();
        macroCount = program.window.Session().Store().Config().macros.size();
    }
    state.counters["rss_MiB"] = loaded;
    state.counters["rss_shown_MiB"] = shown;
    state.counters["rss_hidden_again_MiB"] = hiddenAgain;
    state.counters["rss_before_MiB"] = before;
    state.counters["macros"] = static_cast<double>(macroCount);
}
BENCHMARK(BM_ResidentWithHundredMacros)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Runs the window's event loop as the program's own does, without QTest::qWaitFor (which sleeps
// 10 ms between its turns and would be measured in place of the program), calling `onTurn` on
// every turn (a 1 ms timer) from `start` on until `done`. False when `done` never came within
// 20 s.
bool TurnLoopUntil(const std::function<void()>& start, const std::function<bool()>& done,
                   const std::function<void()>& onTurn) {
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        onTurn();
        if (done()) loop.exit(0);
    });
    QTimer::singleShot(20000, &loop, [&] { loop.exit(1); });
    tick.start();
    start();
    return loop.exec() == 0;
}

// The longest time between two turns of the window's event loop while `write` runs and until
// `done`. Negative when `done` never came within 20 s.
double LongestGapMs(const std::function<void()>& write, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    const bool ended = TurnLoopUntil(
        [&] {
            last = clock.nsecsElapsed();
            write();
        },
        done,
        [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    return ended ? static_cast<double>(longest) / 1e6 : -1;
}

// The device thread runs its jobs in order: `done` becomes true once every job queued before
// this call has ended.
std::function<bool()> AfterJobsNowQueued(Program& program) {
    auto ended = std::make_shared<bool>(false);
    program.window.Session().AfterQueuedJobs([ended] { *ended = true; });
    return [ended] { return *ended; };
}

// Apply writing the macro image and all three key blocks (a full write is owed) at 1 ms per
// report, and a restore of the same configuration from a file; the counters are the longest
// time the window's event loop went unserved, and the whole write's time for scale.
void BM_EventLoopDuringWrites(benchmark::State& state) {
    testing::SimulatorProcess sim({"--latency-ms", "1"});
    Program program(sim);
    program.window.OnInitDialog();
    if (!KeyboardLoaded(program)) state.SkipWithError("the keyboard was not loaded");
    const std::string archive = program.home.File("restore.fwc");
    program.chosen = QString::fromStdString(archive);
    {
        std::lock_guard lock(program.window.Session().Store().ConfigLock());
        if (!WriteArchive(archive, program.window.Session().Store().Config()))
            state.SkipWithError("the archive was not written");
    }
    double applyGap = 0;
    double restoreGap = 0;
    for (auto _ : state) {
        program.window.Session().Store().fullWriteRequest = true;
        program.window.SetPendingChanges(true);
        const double apply = LongestGapMs([&] { program.window.HandleCommand(control::kApply); },
                                          [&] { return !program.window.Session().Writing(); });
        std::function<bool()> restored;
        const double restore = LongestGapMs(
            [&] {
                program.window.HandleCommand(command::kRestore);
                restored = AfterJobsNowQueued(program);
            },
            [&] { return restored(); });
        if (apply < 0 || restore < 0) {
            state.SkipWithError("a write did not end within 20 s");
            return;
        }
        applyGap = std::max(applyGap, apply);
        restoreGap = std::max(restoreGap, restore);
    }
    state.counters["apply_longest_gap_ms"] = applyGap;
    state.counters["restore_longest_gap_ms"] = restoreGap;
}
BENCHMARK(BM_EventLoopDuringWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// How long the window's thread waits for ConfigLock, which it takes on every turn of its event
// loop here as opening the key dialog, undo and the G-key looks do, while a load (another program
// changed the keyboard) cannot learn the keyboard's profile: twelve requests from its first status
// read on go unanswered, which covers the load's own reads and the one that describes the
// buttons of the empty configuration it then shows. Nothing holds the lock across keyboard
// traffic, so the longest wait stays far below one unanswered read (about 300 ms an attempt).
void BM_ConfigLockWhileTheProfileIsRead(benchmark::State& state) {
    testing::SimulatorProcess sim({"--latency-ms", "1"});
    Program program(sim);
    program.window.OnInitDialog();
    if (!KeyboardLoaded(program)) state.SkipWithError("the keyboard was not loaded");
    const auto load = [&] {
        program.window.KeyboardChangedElsewhere();
        return AfterJobsNowQueued(program);
    };
    // A load without faults shows which of its requests learns the profile: its first status read.
    QTest::qWait(200);
    sim.ClearRequests();
    if (!QTest::qWaitFor(load(), 20000)) state.SkipWithError("the load did not end");
    const std::vector<std::string> requests = sim.Requests();
    std::size_t profileRead = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (profileRead == 0 && requests[i].substr(6, 2) == "03") profileRead = i + 1;
    }
    if (profileRead == 0) state.SkipWithError("the load read no status block");
    double longestWait = 0;
    double loadMs = 0;
    ConfigStore& store = program.window.Session().Store();
    for (auto _ : state) {
        sim.Control("fault noreply 12 " + std::to_string(profileRead));
        QElapsedTimer clock;
        clock.start();
        std::function<bool()> loaded;
        const bool ended = TurnLoopUntil([&] { loaded = load(); }, [&] { return loaded(); },
                                         [&] {
                                             QElapsedTimer wait;
                                             wait.start();
                                             std::lock_guard lock(store.ConfigLock());
                                             longestWait =
                                                 std::max(longestWait, wait.nsecsElapsed() / 1e6);
                                         });
        if (!ended) {
            state.SkipWithError("the load did not end within 20 s");
            return;
        }
        loadMs = std::max(loadMs, clock.nsecsElapsed() / 1e6);
        sim.Control("fault clear");
    }
    state.counters["config_lock_longest_wait_ms"] = longestWait;
    state.counters["load_ms"] = loadMs;
}
BENCHMARK(BM_ConfigLockWhileTheProfileIsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace tarnix

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
