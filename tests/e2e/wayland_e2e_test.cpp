// The desktop path of desktop_e2e_test under a headless wlroots compositor (sway), with input from
// a virtual pointer and a virtual keyboard that carries the standard keymap: once with the program
// as a Wayland client, once as an X client of sway's XWayland. Key A gets Z from the key capture;
// key S gets a macro recorded with a known pause and a held key; Apply; the simulated keyboard's
// key block and macro image are read back. Skips, saying why, where sway, XWayland, Qt's Wayland
// platform or the input tool is missing or sway cannot start.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop_helpers.h"
#include "simulator_process.h"
#include "sway_session.h"
#include "temp_folder.h"
#include "virtual_input.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;
using testing::Rect;
using testing::SwaySession;

constexpr const char* kMainTitle = "Tarnix Configurator";
// Between T's release and Y's press.
constexpr int kPauseMs = 400;
// How long Y is held: past the compositor's repeat delay (SwaySession::kRepeatDelayMs), so that
// it repeats.
constexpr int kHoldMs = 1000;
static_assert(kHoldMs > SwaySession::kRepeatDelayMs);
// Event delivery on a busy machine (two cores shared with builds) adds its own delay.
constexpr int kPauseToleranceMs = 150;

struct Platform {
    const char* qtPlatform;
    bool xwayland;
};

void PrintTo(const Platform& platform, std::ostream* out) {
    *out << "QT_QPA_PLATFORM=" << platform.qtPlatform;
}

std::string PlatformName(const ::testing::TestParamInfo<Platform>& info) {
    return info.param.xwayland ? "XWayland" : "Wayland";
}

// Why the desktop path cannot be tested here, or nothing.
std::optional<std::string> MissingPiece(const Platform& platform) {
    if (std::string(TARNIX_WL_INPUT_PATH).empty())
        return "tarnix-wl-input was not built (wayland-client, wayland-scanner or xkbcommon "
               "missing when the build was configured)";
    for (const char* program : {"sway", "swaymsg"})
        if (!testing::OnPath(program)) return std::string(program) + " is not installed here";
    if (::getuid() == 0 && !testing::OnPath("runuser"))
        return "runuser is missing, and sway does not run as root";
    if (platform.xwayland && !testing::OnPath("Xwayland")) return "Xwayland is not installed here";
    if (platform.xwayland && ::getuid() == 0 && !testing::OnPath("xhost"))
        return "xhost (x11-xserver-utils) is not installed here: XWayland, run by sway's user, "
               "would refuse root";
    const std::string platforms = TARNIX_QT_PLATFORMS_DIR;
    if (!platform.xwayland && !platforms.empty() &&
        !std::filesystem::exists(platforms + "/libqwayland-generic.so"))
        return "Qt's Wayland platform plugin (qt6-wayland) is not installed here";
    return std::nullopt;
}

class WaylandE2e : public ::testing::TestWithParam<Platform> {
  protected:
    void SetUp() override {
        TARNIX_REQUIRE_SIMULATOR(sim_);
        if (const std::optional<std::string> missing = MissingPiece(GetParam()))
            GTEST_SKIP() << *missing;
        sway_ = std::make_unique<SwaySession>(GetParam().xwayland);
        if (!sway_->Failure().empty()) GTEST_SKIP() << sway_->Failure();
        const std::optional<std::string> configError = sway_->ConfigError();
        ASSERT_FALSE(configError) << *configError;
        if (GetParam().xwayland && sway_->XDisplay().empty())
            GTEST_SKIP() << "sway started no XWayland display, or it does not admit this user";
        input_ =
            std::make_unique<testing::VirtualInput>(TARNIX_WL_INPUT_PATH, sway_->WaylandSocket(),
                                                    SwaySession::kWidth, SwaySession::kHeight);
        if (!input_->Failure().empty()) GTEST_SKIP() << input_->Failure();
    }
    void TearDown() override {
        testing::Stop(program_);
        input_.reset();
        sway_.reset();
    }

    void LaunchProgram() {
        if (GetParam().xwayland) {
            ::setenv("DISPLAY", sway_->XDisplay().c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
        } else {
            ::setenv("WAYLAND_DISPLAY", sway_->WaylandSocket().c_str(), 1);
            ::unsetenv("DISPLAY");
        }
        ::setenv("QT_QPA_PLATFORM", GetParam().qtPlatform, 1);
        // The program's own runtime folder: sway's belongs to sway's user.
        testing::SetProgramEnvironment(home_.Folder(), sim_.Roots().sysfs, sim_.Roots().dev);
        program_ = testing::Spawn({TARNIX_PROGRAM_PATH});
    }

    // A left click in the middle of `control` of the window at `window`.
    bool Click(const Rect& window, const Rect& control) {
        return input_->ClickAt(window.x + control.x + control.width / 2,
                               window.y + control.y + control.height / 2);
    }

    // Clicks `key` until its assignment dialog, titled `title`, shows. The compositor lists the
    // main window before the window has taken its first frame, and a click that arrives before
    // that is lost: a person would click again.
    std::optional<Rect> OpenKeyDialog(const Rect& window, const Rect& key,
                                      const std::string& title) {
        constexpr int kAttempts = 3;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (!Click(window, key)) return std::nullopt;
            if (std::optional<Rect> dialog = sway_->WindowRect(title, 5)) return dialog;
        }
        return std::nullopt;
    }

    testing::SimulatorProcess sim_;
    testing::TempFolder home_;
    std::unique_ptr<SwaySession> sway_;
    std::unique_ptr<testing::VirtualInput> input_;
    pid_t program_ = -1;
};

TEST_P(WaylandE2e, KeyCaptureAndMacroRecordingReachTheKeyboard) {
    const std::string skins = std::string(TARNIX_PROGRAM_DIR) + "/Skins/";
    const std::map<std::string, Rect> main = testing::LayoutRects(skins + "Main.ini");
    const std::map<std::string, Rect> dialog = testing::LayoutRects(skins + "Composite.ini");
    LaunchProgram();

    const std::optional<Rect> window = sway_->WindowRect(kMainTitle);
    ASSERT_TRUE(window) << "the main window did not show";
    // Floating at its own size, not tiled over the whole output.
    EXPECT_GE(window->width, main.at("CONTROL_CLOSE").x + main.at("CONTROL_CLOSE").width);
    EXPECT_LT(window->width, SwaySession::kWidth);

    // A: the key page captures Z as a real keyboard's key.
    const std::optional<Rect> keyEditor =
        OpenKeyDialog(*window, main.at("KEY_01E"), "Assign key: A");
    ASSERT_TRUE(keyEditor) << "the key assignment dialog did not open for A";
    ASSERT_TRUE(input_->Send("key " + std::to_string(KEY_Z)));
    ASSERT_TRUE(Click(*keyEditor, dialog.at("CONTROL_OK")));
    ASSERT_TRUE(sway_->WindowGone("Assign key: A"));

    // S: a macro recorded with the real pauses.
    const std::optional<Rect> macroEditor =
        OpenKeyDialog(*window, main.at("KEY_01F"), "Assign key: S");
    ASSERT_TRUE(macroEditor) << "the key assignment dialog did not open for S";
    for (const char* control :
         {"CONTROL_MACRO", "FUNC_MACRO_ADD", "FUNC_MACRO_RECORD_DELAY", "FUNC_MACRO_RECORD"})
        ASSERT_TRUE(Click(*macroEditor, dialog.at(control))) << control;
    for (const std::string& command :
         {"press " + std::to_string(KEY_T), std::string("sleep 50"),
          "release " + std::to_string(KEY_T), "sleep " + std::to_string(kPauseMs),
          "press " + std::to_string(KEY_Y), "sleep " + std::to_string(kHoldMs),
          "release " + std::to_string(KEY_Y)})
        ASSERT_TRUE(input_->Send(command)) << command;
    for (const char* control : {"FUNC_MACRO_RECORD", "CONTROL_OK"})
        ASSERT_TRUE(Click(*macroEditor, dialog.at(control))) << control;
    ASSERT_TRUE(sway_->WindowGone("Assign key: S"));

    sim_.ClearRequests();
    ASSERT_TRUE(Click(*window, main.at("CONTROL2_APPLY")));
    ASSERT_TRUE(testing::WaitUntil([&] { return testing::KeyMapsWritten(sim_.Requests()); }, 10s))
        << "Apply wrote no key block";

    // A (key position 64) sends Z (usage 0x1D); S (where the default block has S, usage 0x16)
    // plays the first macro.
    const std::vector<std::uint8_t> keys = sim_.Dump("keyblock 0");
    EXPECT_EQ(testing::KeyEntry(keys, 64), (std::vector<std::uint8_t>{0x02, 0x02, 0x1D}));
    const std::vector<std::uint8_t> defaults = sim_.Dump("default");
    std::optional<std::size_t> positionOfS;
    for (std::size_t position = 0; position * 3 + 3 <= defaults.size(); ++position)
        if (testing::KeyEntry(defaults, position) == std::vector<std::uint8_t>{0x02, 0x02, 0x16})
            positionOfS = position;
    ASSERT_TRUE(positionOfS) << "the default key block has no S";
    EXPECT_EQ(testing::KeyEntry(keys, *positionOfS), (std::vector<std::uint8_t>{0x05, 0x01, 0x00}));

    // T down, T up, the pause, Y down (any repeats dropped), Y up; each delay is the pause after
    // its step.
    const auto actions = testing::FirstMacroActions(sim_.Dump("macro"));
    ASSERT_TRUE(actions) << "no macro image";
    ASSERT_EQ(actions->size(), 4u) << "T and Y pressed and released, nothing repeated";
    const std::vector<std::pair<bool, std::uint8_t>> expected = {
        {true, 0x17}, {false, 0x17}, {true, 0x1C}, {false, 0x1C}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*actions)[i].press, expected[i].first) << "step " << i;
        EXPECT_EQ((*actions)[i].value, expected[i].second) << "step " << i;
    }
    EXPECT_NEAR((*actions)[1].delayMs, kPauseMs, kPauseToleranceMs) << "the pause before Y";
    EXPECT_NEAR((*actions)[2].delayMs, kHoldMs, kPauseToleranceMs) << "Y held down";
}

// Natively, Qt makes key repeats itself and marks them; through XWayland (as on any X server)
// the server's repeats arrive as releases and presses at one time stamp, not always marked: a
// held key records one press and one release either way.
INSTANTIATE_TEST_SUITE_P(Sway, WaylandE2e,
                         ::testing::Values(Platform{"wayland", false}, Platform{"xcb", true}),
                         PlatformName);

}  // namespace
}  // namespace tarnix
