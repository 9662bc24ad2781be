// What starting the program costs: from constructing the main window to its initialisation
// (hidden, tray ready), and to the keyboard loaded after 'PROF', against the simulator with the
// real skin; the resident memory once a keyboard with 100 macros is loaded; and how long the
// window's event loop goes unserved while Apply or a restore writes the keyboard.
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
    return KeyMapWriter{store, link, prompt, texts}.CommitConfig(true);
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

// The longest time between two turns of the window's event loop while `write` runs and until
// `done`: a 1 ms timer notes every turn. The loop runs as the program's own does, without
// QTest::qWaitFor, which sleeps 10 ms between its turns and would be measured in place of the
// program. Negative when `done` never came within 20 s.
double LongestGapMs(const std::function<void()>& write, const std::function<bool()>& done) {
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (done()) loop.exit(0);
    });
    QTimer::singleShot(20000, &loop, [&] { loop.exit(1); });
    tick.start();
    last = clock.nsecsElapsed();
    write();
    if (loop.exec() != 0) return -1;
    return static_cast<double>(longest) / 1e6;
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
        // The device thread runs its jobs in order, so the answer to a read asked for after
        // the restore marks its end, without reading anything on the window's thread.
        bool restored = false;
        const double restore = LongestGapMs(
            [&] {
                program.window.HandleCommand(command::kRestore);
                program.window.Session().ReadLighting([&](LightingRead) { restored = true; });
            },
            [&] { return restored; });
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
