// The device change watch over a folder laid out like /dev and /sys/class/hidraw: only hidraw
// names wake it, a folder that comes later is watched once it exists, and an interrupt sticks.
#include "device/device_change_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <thread>

#include "temp_folder.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;
using Wake = DeviceChangeWatch::Wake;
namespace fs = std::filesystem;

// A view of the caller's characters, not a copy, so the text must outlive it.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(UeventTest, OnlyAWholeHidrawSubsystemFieldCounts) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of each literal. Converted from a plain pointer, a message
    // would end at its first NUL and lose every field after the device path.
    const struct {
        std::string_view message;
        bool concerns;
    } cases[] = {
        {"add@/devices/x/hidraw/hidraw3\0ACTION=add\0SUBSYSTEM=hidraw\0MINOR=3\0"sv, true},
        {"remove@/devices/x/hidraw/hidraw3\0ACTION=remove\0SUBSYSTEM=hidraw"sv, true},
        // udev's messages carry a binary header before the same fields.
        {"libudev\0\xfe\xed\xca\xfe\x28\0\0\0ACTION=add\0SUBSYSTEM=hidraw\0"sv, true},
        {"add@/devices/x/0003:320F:5000.0001\0SUBSYSTEM=hid\0"sv, false},
        {"add@/devices/x\0SUBSYSTEM=hidrawx\0"sv, false},
        {"add@/devices/x\0DEVPATH=SUBSYSTEM=hidraw/x\0"sv, false},
        {""sv, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message));
        EXPECT_EQ(UeventConcernsHidraw(Bytes(c.message)), c.concerns);
    }
}

class DeviceChangeWatchTest : public ::testing::Test {
  protected:
    // Both folders exist before a test body runs; a test that needs one missing removes it before
    // making the watch.
    DeviceChangeWatchTest() {
        fs::create_directories(folder_.File("sys/class/hidraw"));
        fs::create_directories(folder_.File("dev"));
    }
    HidRoots Roots() const { return {folder_.File("sys"), folder_.File("dev")}; }
    void Touch(std::string_view name) const { folder_.Write(std::string(name), ""); }

    testing::TempFolder folder_;
};

TEST_F(DeviceChangeWatchTest, HidrawNodesAndClassLinksWakeItOtherNamesDoNot) {
    DeviceChangeWatch watch(Roots());
    ASSERT_TRUE(watch.Watching());
    EXPECT_EQ(watch.Wait(20ms), Wake::TimedOut);
    Touch("dev/tty5");
    Touch("sys/class/hidraw/README");
    // Covers both folders at once: neither a foreign name in dev nor one in the class folder may
    // end the wait.
    EXPECT_EQ(watch.Wait(50ms), Wake::TimedOut);
    Touch("dev/hidraw4");
    EXPECT_EQ(watch.Wait(5s), Wake::Changed);
    EXPECT_EQ(watch.Wait(20ms), Wake::TimedOut) << "one change wakes it once";
    fs::remove(folder_.File("dev/hidraw4"));
    EXPECT_EQ(watch.Wait(5s), Wake::Changed);
    // A link is enough here, because the name that appears in the class folder is what counts, not
    // what it points to.
    fs::create_directory_symlink(folder_.File("dev"), folder_.File("sys/class/hidraw/hidraw9"));
    EXPECT_EQ(watch.Wait(5s), Wake::Changed);
}

TEST_F(DeviceChangeWatchTest, AClassFolderThatGoesAndComesBackIsWatchedAgain) {
    fs::remove_all(folder_.File("sys"));
    DeviceChangeWatch watch(Roots());
    EXPECT_FALSE(watch.Watching()) << "nothing tells it about a folder that is not there";
    fs::create_directories(folder_.File("sys/class/hidraw"));
    // No Wait comes between creating the folder and this call, so the watch has to take up the new
    // folder without one.
    ASSERT_TRUE(watch.Watching());
    fs::remove_all(folder_.File("sys"));
    // The folder going away is itself a change, although no hidraw name was in it.
    EXPECT_EQ(watch.Wait(5s), Wake::Changed);
    EXPECT_FALSE(watch.Watching());
    fs::create_directories(folder_.File("sys/class/hidraw"));
    ASSERT_TRUE(watch.Watching());
    Touch("sys/class/hidraw/hidraw0");
    EXPECT_EQ(watch.Wait(5s), Wake::Changed);
}

TEST_F(DeviceChangeWatchTest, AnInterruptEndsThisWaitAndEveryLaterOne) {
    DeviceChangeWatch watch(Roots());
    // The pause makes it likely that the wait below has already begun, but the test does not
    // depend on it, since an interrupt that comes first ends that wait too.
    std::thread interrupter([&] {
        std::this_thread::sleep_for(20ms);
        watch.Interrupt();
    });
    // An hour rules out a timeout as the way this returns.
    EXPECT_EQ(watch.Wait(1h), Wake::Interrupted);
    interrupter.join();
    // Leaves a real change pending, to show that the earlier interrupt takes precedence over it.
    Touch("dev/hidraw1");
    EXPECT_EQ(watch.Wait(1h), Wake::Interrupted);
}

}  // namespace
}  // namespace tarnix
