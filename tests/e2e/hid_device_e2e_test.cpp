// The hidraw transport against the simulator's device nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "device/command_report.h"
#include "device/device_link.h"
#include "device/hid_device.h"
#include "device/hid_keyboard_finder.h"
#include "device/interface_match.h"
#include "simulator_process.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;
using testing::SimulatorProcess;

// Exercises HidDevice and the functions that match keyboard interfaces against device nodes served
// by a simulator process. The fixture gives each test its own simulator and its own device object
// pointed at the simulator's roots. Tests take a node path from the simulator, open it on the
// device, and then check identity, transfers or decoded input. Some use the simulator's Control
// commands to send an event or unplug the keyboard. The blocked-read tests share the device
// between two threads.
constexpr HidOpenOptions kReadWrite{true, true, true, false};

class HidDeviceE2e : public ::testing::Test {
  protected:
    void SetUp() override { TARNIX_REQUIRE_SIMULATOR(sim_); }
    SimulatorProcess sim_;
    // Must stay declared after sim_: members are built in declaration order, and this initialiser
    // already calls sim_.Roots().
    HidDevice device_{sim_.Roots()};
};

TEST_F(HidDeviceE2e, EnumeratesTheNodesInOrder) {
    EXPECT_EQ(device_.NextPath(), std::nullopt) << "no list before enumeration";
    ASSERT_TRUE(device_.Enumerate());
    EXPECT_EQ(device_.NextPath(), sim_.Node(0));
    EXPECT_EQ(device_.NextPath(), sim_.Node(1));
    EXPECT_EQ(device_.NextPath(), sim_.Node(2));
    EXPECT_EQ(device_.NextPath(), std::nullopt);
    device_.FreePathList();
    EXPECT_EQ(device_.NextPath(), std::nullopt);
}

TEST_F(HidDeviceE2e, ReportsIdentityAndCapabilitiesOfEachInterface) {
    struct Expected {
        unsigned interfaceNumber;
        std::uint16_t usagePage, usage, inputLength;
    };
    // The same device is reopened on each pass with no Close between, so Open has to replace the
    // earlier node's attributes and capabilities. In the HID usage tables 0x01/0x06 is a keyboard
    // and 0x0C/0x01 consumer control; pages from 0xFF00 up are vendor-defined.
    for (const Expected& e :
         {Expected{0, 0x01, 0x06, 9}, Expected{1, 0x0C, 0x01, 3}, Expected{2, 0xFF1C, 0x92, 64}}) {
        SCOPED_TRACE(e.interfaceNumber);
        ASSERT_TRUE(device_.Open(sim_.Node(e.interfaceNumber), kReadWrite));
        EXPECT_EQ(device_.Attributes().vendorId, 0x320F);
        EXPECT_EQ(device_.Attributes().productId, 0x5000);
        EXPECT_EQ(device_.Capabilities().usagePage, e.usagePage);
        EXPECT_EQ(device_.Capabilities().usage, e.usage);
        EXPECT_EQ(device_.Capabilities().inputReportLength, e.inputLength);
    }
    // After the loop the device still holds interface 2, so this length belongs to the command
    // interface alone.
    EXPECT_EQ(device_.Capabilities().outputReportLength, 64);
}

TEST_F(HidDeviceE2e, EachRoleTakesOnlyItsOwnInterface) {
    const std::string decoy = sim_.Node(0);
    const std::string events = sim_.Node(1);
    EXPECT_FALSE(OpenKeyboardInterface(device_, decoy, KeyboardInterface::Command));
    EXPECT_FALSE(OpenKeyboardInterface(device_, decoy, KeyboardInterface::Event));
    EXPECT_FALSE(OpenKeyboardInterface(device_, events, KeyboardInterface::Command));
    EXPECT_FALSE(device_.IsOpen()) << "a refused interface is closed again";
    EXPECT_TRUE(OpenKeyboardInterface(device_, events, KeyboardInterface::Event));
    EXPECT_TRUE(OpenKeyboardInterface(device_, sim_.CommandNode(), KeyboardInterface::Command));
}

// A keyboard whose command interface this user may not open is told from a missing one; the
// keystrokes' interface, which stays root's by design, never counts.
TEST_F(HidDeviceE2e, TheFinderTellsADeniedCommandInterfaceFromAMissingKeyboard) {
    struct Case {
        unsigned deniedInterface;
        KeyboardFinder::Search search;
        bool accessDenied;
    };
    for (const Case& c : {Case{0, KeyboardFinder::Search::Found, false},
                          Case{1, KeyboardFinder::Search::Found, false},
                          Case{2, KeyboardFinder::Search::NotFound, true}}) {
        SCOPED_TRACE(c.deniedInterface);
        const std::string node = sim_.Node(c.deniedInterface);
        std::filesystem::permissions(node, std::filesystem::perms::none);
        // A new link and finder on each pass keep an accessDenied result from leaking into the
        // next case.
        DeviceLink link(sim_.Roots());
        HidKeyboardFinder finder;
        EXPECT_EQ(finder.Find(link), c.search);
        EXPECT_EQ(link.State().Snapshot().accessDenied, c.accessDenied);
        EXPECT_FALSE(OpenKeyboardInterface(device_, node, KeyboardInterface::Command));
        // The open above fails in all three cases, so this call tells the reasons apart: nodes 0
        // and 1 are the wrong interface even when unreadable, and only node 2 counts as denied.
        EXPECT_EQ(OpenWasDenied(device_, node, KeyboardInterface::Command), c.accessDenied);
        // Restores access before the next pass, which expects just one node to be closed to it.
        std::filesystem::permissions(node, std::filesystem::perms(0600));
        link.CommandDevice().Close();
    }
}

TEST_F(HidDeviceE2e, OpeningAVanishedPathFailsAndTheNextOpenWorks) {
    EXPECT_FALSE(device_.Open(sim_.Roots().dev + "/hidraw9", kReadWrite));
    EXPECT_FALSE(device_.IsOpen());
    EXPECT_TRUE(device_.Open(sim_.CommandNode(), kReadWrite));
}

TEST_F(HidDeviceE2e, ReadTimesOutWhenNothingComes) {
    ASSERT_TRUE(device_.Open(sim_.CommandNode(), kReadWrite));
    std::array<std::uint8_t, 64> buffer{};
    // A non-zero start value proves that the timed-out Read itself sets the count to 0.
    std::size_t got = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device_.Read(buffer, got, 300));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, 0u);
    // Allows 10 ms below the requested 300 for timer rounding; the wide upper bound tolerates a
    // busy machine.
    EXPECT_GE(elapsed, 290ms);
    EXPECT_LT(elapsed, 3s);
}

TEST_F(HidDeviceE2e, RequestAndReplyTravelWhole) {
    ASSERT_TRUE(device_.Open(sim_.CommandNode(), kReadWrite));
    const CommandReport request = BuildRequest(3, 44, 0);
    std::size_t written = 0;
    ASSERT_TRUE(device_.Write(request, written, 1000));
    EXPECT_EQ(written, 64u);
    CommandReport reply{};
    std::size_t got = 0;
    ASSERT_TRUE(device_.Read(reply, got, 1000));
    EXPECT_EQ(got, 64u);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(reply[7], 0) << "accepted";
}

TEST_F(HidDeviceE2e, CloseFromAnotherThreadEndsABlockedRead) {
    ASSERT_TRUE(device_.Open(sim_.CommandNode(), kReadWrite));
    // std::launch::async forces a real thread; a deferred task would make wait_for report deferred
    // instead of timeout. The nullopt timeout lets the read wait without limit, so only Close can
    // end it here.
    auto read = std::async(std::launch::async, [this] {
        std::array<std::uint8_t, 64> buffer{};
        std::size_t got = 0;
        return device_.Read(buffer, got, std::nullopt);
    });
    EXPECT_EQ(read.wait_for(200ms), std::future_status::timeout) << "the read waits";
    device_.Close();
    ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(read.get());
}

TEST_F(HidDeviceE2e, UnplugEndsABlockedRead) {
    ASSERT_TRUE(device_.Open(sim_.CommandNode(), kReadWrite));
    auto read = std::async(std::launch::async, [this] {
        std::array<std::uint8_t, 64> buffer{};
        std::size_t got = 0;
        return device_.Read(buffer, got, std::nullopt);
    });
    EXPECT_EQ(sim_.Control("unplug").substr(0, 2), "ok");
    ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(read.get());
    // Checked after get(), when the reading thread has finished. It tells a lost device from a
    // read that merely failed.
    EXPECT_TRUE(device_.HungUp());
}

TEST_F(HidDeviceE2e, EventReportsDecodeIntoUsages) {
    ASSERT_TRUE(device_.Open(sim_.Node(1), {true, false, true, false}));
    EXPECT_EQ(sim_.Control("event 0x0401").substr(0, 2), "ok");
    std::array<std::uint8_t, 3> report{};
    std::size_t got = 0;
    ASSERT_TRUE(device_.Read(report, got, 2000));
    // Passes on only the bytes received, so a short read is not parsed with the buffer's zero
    // padding.
    ASSERT_TRUE(device_.ParseInputReport(std::span(report).first(got)));
    ASSERT_FALSE(device_.InputItems().empty());
    EXPECT_TRUE(device_.InputItems().front().isButtonList);
    EXPECT_EQ(device_.InputItems().front().usageList.front(), 0x0401);
}

}  // namespace
}  // namespace tarnix
