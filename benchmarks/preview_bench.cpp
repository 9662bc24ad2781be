// What the lighting preview costs: the window runs one step every 50 ms on its user-interface
// thread, so the share of that period is what matters. First the step alone, then the step with
// the keyboard picture showing the frame and repainting the buttons whose look changed, on the
// program's own skin (offscreen unless QT_QPA_PLATFORM says otherwise).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "lighting/lighting_preview.h"
#include "platform/settings_store.h"
#include "ui/skin/base_dialog.h"
#include "widgets/keyboard_picture.h"

namespace tarnix {
namespace {

constexpr double kFramePeriodSeconds = 0.050;

// state.range(0) is the mode; multicolour on, so the sparkle and ripple modes also draw colours.
void BM_PreviewStep(benchmark::State& state) {
    LightingPreview preview;
    preview.Restart({static_cast<int>(state.range(0)), 255, {255, 0, 0}, true}, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(preview.Step());
    // Time per step in percent of the 50 ms period: kIsRate divides by the elapsed time and
    // kInvert turns iterations × 50 ms / 100 / time into 100 × time / (iterations × 50 ms). The
    // figure prints with SI prefixes: 1.9m is 0.0019 %.
    state.counters["percent_of_50ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFramePeriodSeconds / 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The grid modes, the snake modes, the rings, and the two with random draws and ripples.
BENCHMARK(BM_PreviewStep)
    ->ArgName("mode")
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Arg(11)
    ->Arg(13)
    ->Arg(14)
    ->Arg(18);

// Counts the paint events of the widgets it watches.
class PaintCounter final : public QObject {
  public:
    long paints = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The skinned window itself, which draws its background picture beneath the keys.
class Background final : public CBaseDialog {
  public:
    Background(const std::string& layoutPath, const std::string& skinFolder)
        : CBaseDialog(102, nullptr, layoutPath, skinFolder) {}
    using CBaseDialog::InitSkin;
};

// The main window's background and the keyboard picture placed on it from the program's skin,
// shown.
class SkinnedKeyboard {
  public:
    SkinnedKeyboard()
        : settings_(home_.filePath(QStringLiteral("settings.ini")).toStdString()),
          window_(kSkins + std::string("Main.ini"), kSkins),
          picture_(window_, settings_) {}

    // False when the skin cannot be read or the window does not show.
    bool Show() {
        const CIniFile layout(kSkins + std::string("Main.ini"));
        // A picture that cannot be read makes the skin fail here instead of ending the process.
        CBaseDialog::SetSkinFailureHandler([](const std::string&) {});
        if (!window_.InitSkin()) return false;
        surfaces_ = MainSurfaces::Load(kSkins, window_.size());
        picture_.Place(layout, surfaces_);
        for (QObject* child : window_.children())
            child->installEventFilter(&counter_);
        window_.show();
        return QTest::qWaitForWindowExposed(&window_);
    }

    KeyboardPicture& Picture() { return picture_; }
    long Paints() const { return counter_.paints; }

    // Paints what the picture marked for repainting, now, as the window's event loop does when
    // it next runs.
    void PaintPending() {
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(&window_, &request);
    }

  private:
    static constexpr const char* kSkins = TARNIX_SKINS_DIR "/";
    QTemporaryDir home_;
    SettingsStore settings_;
    // The buttons draw from the surfaces and report to the counter: both outlive the window.
    MainSurfaces surfaces_;
    PaintCounter counter_;
    Background window_;
    KeyboardPicture picture_;
};

// state.range(0) is the mode. Mode 1 changes every key's colour each step; mode 6 is a still
// picture, so after its first frame nothing is repainted.
void BM_PreviewStepPlusRepaint(benchmark::State& state) {
    SkinnedKeyboard keyboard;
    if (!keyboard.Show()) {
        state.SkipWithError("the skin could not be shown");
        return;
    }
    LightingPreview preview;
    preview.Restart({static_cast<int>(state.range(0)), 255, {255, 0, 0}, true}, 1);
    const long paintsBefore = keyboard.Paints();
    for (auto _ : state) {
        keyboard.Picture().ShowPreviewFrame(preview.Step());
        keyboard.PaintPending();
    }
    const auto iterations = static_cast<double>(state.iterations());
    // Time per iteration as a percentage of the 50 ms period, as above.
    state.counters["percent_of_50ms"] =
        benchmark::Counter(iterations * kFramePeriodSeconds / 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["buttons_painted"] =
        benchmark::Counter(static_cast<double>(keyboard.Paints() - paintsBefore) / iterations);
}
BENCHMARK(BM_PreviewStepPlusRepaint)->ArgName("mode")->Arg(1)->Arg(6)->UseRealTime();

}  // namespace
}  // namespace tarnix

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
