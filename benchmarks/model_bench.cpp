// What applying, saving and loading the largest configurations costs the host, and what Apply,
// a restore and the load when the keyboard arrives take against the simulator at 1 ms per report,
// as a ratio to the least time their exchanges need.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "device/keyboard_arrival.h"
#include "model/archive_file.h"
#include "model/default_key_block.h"
#include "model/key_map_writer.h"
#include "model/keyboard_sync.h"
#include "platform/user_prompt.h"
#include "simulator_process.h"
#include "temp_folder.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

class NoTexts final : public TextLookup {
  public:
    std::string Text(std::string_view) const override { return {}; }
};

// 100 macros of `steps` actions with long names, every key of every profile assigned, and a text
// in every tenth record.
std::unique_ptr<KeyboardConfig> LargeConfig(std::size_t steps) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    config->macros.resize(kMaxMacros);
    for (std::size_t i = 0; i < config->macros.size(); ++i) {
        MacroRecord& macro = config->macros[i];
        macro.id = static_cast<std::uint16_t>(i + 1);
        macro.cycleCount = 1;
        macro.SetName(std::u16string(40, u'n'));
        macro.actionCount = static_cast<std::uint16_t>(steps);
        for (std::size_t j = 0; j < steps; ++j)
            macro.actions[j] = {20, 30, static_cast<std::uint16_t>(j % 2)};
    }
    for (std::size_t k = 0; k < config->Table().size(); ++k) {
        if (k % 10 == 0) {
            config->Table()[k] = {AssignText, 0, 0, 0, 0};
            config->texts[k] = {true, std::u16string(60, u't')};
        } else {
            config->Table()[k] = {AssignMacro, 1, static_cast<std::uint32_t>(k % 100 + 1), 0, 0};
        }
    }
    return config;
}

std::string TempFile() {
    return (std::filesystem::temp_directory_path() / "tarnix-bench.fwc").string();
}

void BM_WriteArchive(benchmark::State& state) {
    std::unique_ptr<KeyboardConfig> config = LargeConfig(kMaxMacroActions);
    const std::string path = TempFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteArchive(path, *config));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond);

void BM_LoadArchive(benchmark::State& state) {
    std::unique_ptr<KeyboardConfig> config = LargeConfig(kMaxMacroActions);
    const std::string path = TempFile();
    if (!WriteArchive(path, *config)) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadArchive(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadArchive)->Unit(benchmark::kMillisecond);

// Commit and encoding of the largest macro image the keyboard can hold (255 x 128 bytes:
// 100 macros of 60 steps with 40-character names), with nothing to send it to.
void BM_CommitAndBuildImage(benchmark::State& state) {
    ConfigStore store;
    store.Replace(LargeConfig(60));
    // Stands for the keyboard's own configuration, so the commit asks nothing and goes ahead.
    store.SetMatchesKeyboard(true);
    DeviceLink link(HidRoots{"/nonexistent", "/nonexistent"});
    link.StateWriter().macroCapacity = 255 * 128;
    link.StateWriter().activeProfile = 0;
    SilentPrompt prompt;
    NoTexts texts;
    const testing::TempFolder folder;
    KeyMapWriter writer{store, link, prompt, texts, folder.File("data")};
    std::lock_guard lock(store.ConfigLock());
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.CommitConfig(true));
    state.counters["image_bytes"] =
        static_cast<double>(MacroImageSizesOf(store.Config().macros).withNames);
}
BENCHMARK(BM_CommitAndBuildImage)->Unit(benchmark::kMillisecond);

// The configuration the writes below send: 20 macros of 10 steps (an image of 2,536 bytes:
// 46 chunks) and every key of every profile assigned.
std::unique_ptr<KeyboardConfig> WrittenConfig() {
    std::unique_ptr<KeyboardConfig> config = LargeConfig(10);
    config->macros.resize(20);
    return config;
}

class NoView final : public KeyButtonView {
  public:
    void ShowAssignment(int, const ButtonDescription&) override {}
    void SetPendingChanges(bool) override {}
};

// What the writes and reads below work with: the simulator at 1 ms per report, connected on
// `link`, and the model's side of the program with its data folder in a temporary folder.
struct SlowKeyboard {
    SlowKeyboard() : sim({"--latency-ms", "1"}), link(sim.Roots()), files(DataFiles(folder)) {}
    static ProfileSettingsFiles DataFiles(const testing::TempFolder& folder) {
        return {folder.File("data"), folder.File("Skins/UserDengColor_")};
    }
    // False when the simulator or the keyboard in it cannot be had.
    bool Connect() { return sim.Ready() && ConnectKeyboard(link, BuiltInDefaultKeyBlock()); }
    KeyMapWriter Writer() { return {store, link, prompt, texts, files.DataFolder()}; }
    ModelServices Services() { return {store, link, texts, prompt, view, files}; }

    testing::SimulatorProcess sim;
    testing::TempFolder folder;
    DeviceLink link;
    ConfigStore store;
    SilentPrompt prompt;
    NoTexts texts;
    NoView view;
    ProfileSettingsFiles files;
};

// The writes and reads below take about 0.1 s each: two seconds of them average out a scheduling
// delay of another process.
constexpr double kWireMinTime = 2.0;

// Measures the loop of `state` against the exchanges the simulator received meanwhile. The
// simulator answers each request one latency (1 ms) after it came, so exchanges × 1 ms is the
// least any host could take: "floor_ratio" is the wall time per iteration over that minimum.
class WireMinimum {
  public:
    explicit WireMinimum(const testing::SimulatorProcess& sim)
        : sim_(sim), before_(sim.Requests().size()), start_(std::chrono::steady_clock::now()) {}

    void Report(benchmark::State& state) const {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start_;
        const auto iterations =
            static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
        const double exchanges = static_cast<double>(sim_.Requests().size() - before_) / iterations;
        state.counters["exchanges"] = exchanges;
        state.counters["wall_ms"] = wall.count() * 1e3 / iterations;
        if (exchanges > 0)
            state.counters["floor_ratio"] = wall.count() / iterations / exchanges * 1e3;
    }

  private:
    const testing::SimulatorProcess& sim_;
    std::size_t before_;
    std::chrono::steady_clock::time_point start_;
};

// Apply: commits the configuration and writes the macro image with the key block of the active
// profile (range 0) or of all three profiles (range 1, a full write), at 1 ms per report.
void BM_Apply(benchmark::State& state) {
    const bool allProfiles = state.range(0) != 0;
    SlowKeyboard keyboard;
    if (!keyboard.Connect()) {
        state.SkipWithError("simulator not available");
        return;
    }
    keyboard.link.DevGetActiveProfile();
    keyboard.store.Replace(WrittenConfig());
    keyboard.store.SetMatchesKeyboard(true);  // as after a load: the commit asks nothing
    KeyMapWriter writer = keyboard.Writer();
    const WireMinimum wire(keyboard.sim);
    for (auto _ : state) {
        if (!writer.CommitConfig(allProfiles)) {
            state.SkipWithError("the key maps did not reach the simulator");
            break;
        }
    }
    wire.Report(state);
}
BENCHMARK(BM_Apply)
    ->ArgName("all_profiles")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(kWireMinTime)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A restore as the window runs it: the archive is checked and loaded, saved as the working
// archive, written whole (macro image and all three key blocks) and the buttons described anew,
// at 1 ms per report.
void BM_Restore(benchmark::State& state) {
    SlowKeyboard keyboard;
    if (!keyboard.Connect()) {
        state.SkipWithError("simulator not available");
        return;
    }
    const std::string archive = keyboard.folder.File("restore.fwc");
    if (!WriteArchive(archive, *WrittenConfig())) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    ModelServices services = keyboard.Services();
    const WireMinimum wire(keyboard.sim);
    for (auto _ : state) {
        if (!RestoreArchive(services, archive)) {
            state.SkipWithError("the restore did not reach the simulator");
            break;
        }
    }
    wire.Report(state);
}
BENCHMARK(BM_Restore)->MinTime(kWireMinTime)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the program reads when the keyboard arrives, at 1 ms per report: the command interface
// found and opened, the default key block and the status, then the active profile, the three
// key blocks and the macro image (the configuration above, written once beforehand) into the
// working configuration.
void BM_ConnectionLoad(benchmark::State& state) {
    SlowKeyboard keyboard;
    if (!keyboard.Connect()) {
        state.SkipWithError("simulator not available");
        return;
    }
    keyboard.store.Replace(WrittenConfig());
    keyboard.store.SetMatchesKeyboard(true);
    if (!keyboard.Writer().CommitConfig(true)) {
        state.SkipWithError("the configuration did not reach the simulator");
        return;
    }
    const WireMinimum wire(keyboard.sim);
    for (auto _ : state) {
        DeviceLink arrived(keyboard.sim.Roots());
        ModelServices services{keyboard.store,  arrived,       keyboard.texts,
                               keyboard.prompt, keyboard.view, keyboard.files};
        if (!ConnectKeyboard(arrived, BuiltInDefaultKeyBlock()) || !LoadFromKeyboard(services)) {
            state.SkipWithError("the keyboard's configuration could not be read");
            break;
        }
    }
    wire.Report(state);
}
BENCHMARK(BM_ConnectionLoad)->MinTime(kWireMinTime)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnix
