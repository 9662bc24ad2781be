// One path through the program as a person takes it, on a real X server (Xvfb) with real input
// events (xdotool): click the key A, add a macro in the key assignment dialog, record a keystroke
// into it, assign it with OK, Apply in the main window, and find the key block and the macro image
// on the simulated keyboard. Skips where no X server can be started here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop_helpers.h"
#include "simulator_process.h"
#include "temp_folder.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;

using testing::LayoutRects;
using testing::OnPath;
using testing::Rect;
using testing::Shell;
using testing::Spawn;
using testing::Stop;

class DesktopE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        TARNIX_REQUIRE_SIMULATOR(sim_);
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed here";
        if (!StartXServer()) GTEST_SKIP() << "no X server could be started here";
    }
    void TearDown() override {
        Stop(program_);
        Stop(xServer_);
    }

    // Xvfb on a free display, which it names on a pipe once it accepts clients.
    bool StartXServer() {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return false;
        xServer_ = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                          "1600x1000x24", "-nolisten", "tcp"},
                         ready[1]);
        ::close(ready[1]);
        pollfd waiting{ready[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (::poll(&waiting, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        ::setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }

    void LaunchProgram() {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        testing::SetProgramEnvironment(home_.Folder(), sim_.Roots().sysfs, sim_.Roots().dev);
        program_ = Spawn({TARNIX_PROGRAM_PATH});
    }

    // The top-left corner of the visible window named `name`, once it shows.
    std::optional<std::pair<int, int>> WindowAt(const std::string& name) {
        const std::optional<std::string> ids =
            Shell("xdotool search --sync --onlyvisible --name '^" + name + "$'");
        if (!ids || ids->empty()) return std::nullopt;
        const std::string id = ids->substr(0, ids->find('\n'));
        const std::optional<std::string> shape = Shell("xdotool getwindowgeometry --shell " + id);
        if (!shape) return std::nullopt;
        int x = 0, y = 0;
        if (std::sscanf(shape->substr(shape->find("X=")).c_str(), "X=%d\nY=%d", &x, &y) != 2)
            return std::nullopt;
        return std::pair{x, y};
    }

    // A left click in the middle of `rect` of the window at `corner`.
    static bool Click(std::pair<int, int> corner, const Rect& rect) {
        return Shell("xdotool mousemove --sync " +
                     std::to_string(corner.first + rect.x + rect.width / 2) + " " +
                     std::to_string(corner.second + rect.y + rect.height / 2) + " click 1")
            .has_value();
    }

    testing::SimulatorProcess sim_;
    testing::TempFolder home_;
    std::string display_;
    pid_t xServer_ = -1;
    pid_t program_ = -1;
};

TEST_F(DesktopE2e, AKeyGetsARecordedMacroThatReachesTheKeyboard) {
    const std::string skins = std::string(TARNIX_PROGRAM_DIR) + "/Skins/";
    const std::map<std::string, Rect> main = LayoutRects(skins + "Main.ini");
    const std::map<std::string, Rect> dialog = LayoutRects(skins + "Composite.ini");
    LaunchProgram();

    const auto window = WindowAt("Tarnix Configurator");
    ASSERT_TRUE(window) << "the main window did not show on " << display_;
    ASSERT_TRUE(Click(*window, main.at("KEY_01E")));  // A
    const auto editor = WindowAt("Assign key: A");    // its title names the key
    ASSERT_TRUE(editor) << "the key assignment dialog did not open";
    for (const char* control : {"CONTROL_MACRO", "FUNC_MACRO_ADD", "FUNC_MACRO_RECORD"})
        ASSERT_TRUE(Click(*editor, dialog.at(control))) << control;
    ASSERT_TRUE(Shell("xdotool key --delay 120 t"));
    for (const char* control : {"FUNC_MACRO_RECORD", "CONTROL_OK"})
        ASSERT_TRUE(Click(*editor, dialog.at(control))) << control;

    sim_.ClearRequests();
    ASSERT_TRUE(Click(*window, main.at("CONTROL2_APPLY")));
    ASSERT_TRUE(testing::WaitUntil([&] { return testing::KeyMapsWritten(sim_.Requests()); }, 10s));

    // A (key position 64) plays the first macro: 05 01 00.
    const std::vector<std::uint8_t> keys = sim_.Dump("keyblock 0");
    ASSERT_GE(keys.size(), 65u * 3);
    EXPECT_EQ((std::vector<std::uint8_t>(keys.begin() + 64 * 3, keys.begin() + 65 * 3)),
              (std::vector<std::uint8_t>{0x05, 0x01, 0x00}));
    // The image holds one macro with the press and the release of T.
    const std::vector<std::uint8_t> image = sim_.Dump("macro");
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image[0], 0xAA);
    EXPECT_EQ(image[1], 0x55);
    EXPECT_EQ(image[4] | (image[5] << 8), 1) << "one macro";
    const std::size_t entry = image[16] | (image[17] << 8);
    ASSERT_LT(entry + 1, image.size());
    EXPECT_EQ(image[entry] | (image[entry + 1] << 8), 2) << "its press and release";
}

}  // namespace
}  // namespace tarnix
