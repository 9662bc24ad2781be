// What applying, saving and loading the largest configurations costs the host.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "device/keyboard_arrival.h"
#include "model/archive_file.h"
#include "model/default_key_block.h"
#include "model/key_map_writer.h"
#include "platform/user_prompt.h"
#include "simulator_process.h"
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
    KeyMapWriter writer{store, link, prompt, texts};
    std::lock_guard lock(store.ConfigLock());
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.CommitConfig(true));
    state.counters["image_bytes"] =
        static_cast<double>(MacroImageSizesOf(store.Config().macros).withNames);
}
BENCHMARK(BM_CommitAndBuildImage)->Unit(benchmark::kMillisecond);

// An Apply of one profile against the simulator at 1 ms per exchange, as a ratio to the
// exchanges' floor (one latency each).
void BM_ApplyOneProfile(benchmark::State& state) {
    testing::SimulatorProcess sim({"--latency-ms", "1"});
    DeviceLink link(sim.Roots());
    if (!sim.Ready() || !ConnectKeyboard(link, BuiltInDefaultKeyBlock())) {
        state.SkipWithError("simulator not available");
        return;
    }
    link.DevGetActiveProfile();
    ConfigStore store;
    store.Replace(LargeConfig(10));
    store.Config().macros.resize(20);  // an image of 2,536 bytes: 46 chunks
    store.SetMatchesKeyboard(true);    // as above: the commit asks nothing
    SilentPrompt prompt;
    NoTexts texts;
    KeyMapWriter writer{store, link, prompt, texts};
    std::lock_guard lock(store.ConfigLock());
    const std::size_t before = sim.Requests().size();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!writer.CommitConfig(false)) {
            state.SkipWithError("the key maps did not reach the simulator");
            break;
        }
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double exchanges = static_cast<double>(sim.Requests().size() - before) /
                             static_cast<double>(state.iterations());
    state.counters["exchanges"] = exchanges;
    state.counters["floor_ratio"] =
        wall.count() / static_cast<double>(state.iterations()) / (exchanges * 1e-3);
}
BENCHMARK(BM_ApplyOneProfile)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnix
