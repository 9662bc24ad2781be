// The connection monitor over a keyboard in the test's own process: arrival, leaving, a quick
// re-plug and stopping, without device nodes. The hidraw finder is tested on the simulator's
// nodes (tests/e2e/connection_e2e_test.cpp).
#include "device/connection_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "e2e/recording_sinks.h"
#include "e2e/wait_until.h"
#include "fake_texts.h"
#include "recording_prompt.h"
#include "support/in_process_finder.h"
#include "support/in_process_keyboard.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;
using testing::InProcessKeyboard;
using testing::InProcessKeyboardFinder;
using testing::WaitUntil;
using Kind = testing::WindowCall::Kind;

// Each test starts the monitor itself, which leaves room to unplug the keyboard or hook the window
// first.
class MonitorInProcess : public ::testing::Test {
  protected:
    void StartMonitor(MonitorIntervals intervals = {5ms, 5ms}) {
        monitor_ = std::make_unique<ConnectionMonitor>(link_, finder_, window_, tray_, prompt_,
                                                       texts_, intervals);
        monitor_->Start();
    }
    // Every call of this kind and id carries `tag` in wParam.
    bool AllTagged(Kind kind, unsigned id, std::uint32_t tag) const {
        // Also true when no such call was recorded, so a test must first make sure that one came.
        for (const testing::WindowCall& call : window_.Calls()) {
            if (call.kind == kind && call.id == id && call.wParam != tag) return false;
        }
        return true;
    }
    bool Control(const std::string& command) {
        return keyboard_.Control(command).starts_with("ok");
    }

    // The order of the members matters: the link and the finder are built on the keyboard, and the
    // monitor, declared last, is destroyed first, while everything it was given still exists.
    InProcessKeyboard keyboard_;
    DeviceLink link_{keyboard_};
    InProcessKeyboardFinder finder_{keyboard_};
    testing::RecordingWindow window_;
    testing::RecordingTray tray_;
    testing::RecordingPrompt prompt_;
    testing::FakeTexts texts_{{}};
    std::unique_ptr<ConnectionMonitor> monitor_;
};

TEST_F(MonitorInProcess, AnnouncesArrivalLeavingAndReturn) {
    StartMonitor();
    ASSERT_TRUE(window_.WaitFor(Kind::Post, kMsgOpen));
    EXPECT_EQ(window_.Count(Kind::Send, kMsgKeyboardFound), 1);
    EXPECT_TRUE(tray_.WaitFor(false, kIconPresent));
    EXPECT_TRUE(link_.State().devicePresent);
    EXPECT_EQ(link_.State().macroCapacity, 64u * 128);
    EXPECT_TRUE(prompt_.Notified().empty()) << "the keyboard's default key block was read";
    const std::vector<std::string> requests = keyboard_.Requests();
    ASSERT_FALSE(requests.empty());
    // Characters 6 and 7 of a recorded request hold its command in hex; 03 is the status read.
    EXPECT_EQ(requests[0].substr(6, 2), "03") << "waking reads the status block first";

    // Set to a real profile so that the -1 expected below can only come from the keyboard leaving.
    link_.StateWriter().activeProfile = 1;
    ASSERT_TRUE(Control("unplug"));
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardLost));
    EXPECT_TRUE(window_.WaitFor(Kind::Hide, 0));
    EXPECT_TRUE(tray_.WaitFor(false, kIconAbsent));
    EXPECT_EQ(link_.State().activeProfile, -1);
    EXPECT_FALSE(link_.State().devicePresent);

    ASSERT_TRUE(Control("plug"));
    // The 2 counts from the start of the test, so it includes the first arrival.
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardFound, 2));
    EXPECT_EQ(window_.Count(Kind::Post, kMsgOpen), 1) << "'OPEN' only for the first connection";
    EXPECT_TRUE(AllTagged(Kind::Send, kMsgKeyboardFound, kTagProf));
    EXPECT_TRUE(AllTagged(Kind::Post, kMsgOpen, kTagOpen));
}

TEST_F(MonitorInProcess, KeyboardAbsentAtStartIsAnnouncedWhenPluggedButNotOpened) {
    ASSERT_TRUE(Control("unplug"));
    StartMonitor();
    // Without this wait, a count of zero could just mean that the monitor had not looked yet, and
    // the plug below could still pass as the first connection, which is the one that opens the
    // window.
    ASSERT_TRUE(WaitUntil([&] { return link_.State().firstConnectionHandled.load(); }));
    EXPECT_EQ(window_.Count(Kind::Send, kMsgKeyboardFound), 0);
    ASSERT_TRUE(Control("plug"));
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardFound));
    EXPECT_EQ(window_.Count(Kind::Post, kMsgOpen), 0);
}

// The re-plug happens while the monitor announces the arrival, so it falls between two checks
// for certain: the keyboard still answers, but it is another plug-in.
TEST_F(MonitorInProcess, QuickReplugBetweenTwoChecksIsLeavingAndArrival) {
    // The second arrival sends the same message again; without this flag every announcement would
    // cause another re-plug and the monitor would never settle.
    bool replugged = false;
    // Set before the monitor starts, so that the first announcement already meets it.
    window_.onSend = [&](unsigned message) {
        if (message != kMsgKeyboardFound || replugged) return;
        replugged = Control("unplug") && Control("plug");
    };
    StartMonitor();
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardFound, 2));
    EXPECT_TRUE(replugged);
    // Two arrivals with exactly one leaving: the re-plug is neither missed nor counted twice.
    EXPECT_EQ(window_.Count(Kind::Send, kMsgKeyboardLost), 1);
    EXPECT_TRUE(link_.State().devicePresent);
}

TEST_F(MonitorInProcess, StopEndsTheWaitBetweenChecksPromptly) {
    // With 30 s between checks, a stop that waited for the next one would far exceed the 1 s
    // allowed below.
    StartMonitor({30s, 30s});
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardFound));
    const auto stopping = std::chrono::steady_clock::now();
    monitor_->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s);
}

}  // namespace
}  // namespace tarnix
