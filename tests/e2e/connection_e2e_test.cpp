// The connection monitor and the event listener against the simulator.
#include <gtest/gtest.h>

#include "device/connection_monitor.h"
#include "device/event_listener.h"
#include "device/hid_keyboard_finder.h"
#include "device/keyboard_arrival.h"
#include "recording_prompt.h"
#include "recording_sinks.h"
#include "simulator_process.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;
using testing::RecordingPrompt;
using testing::RecordingTray;
using testing::RecordingWindow;
using testing::SimulatorProcess;
using testing::WaitUntil;
using Kind = testing::WindowCall::Kind;

// Builds each text from its key, so a test can tell which key was looked up without loading a
// language: "A" gives "text of A".
class FixedTexts final : public TextLookup {
  public:
    std::string Text(std::string_view key) const override { return "text of " + std::string(key); }
};

// Joins a simulated keyboard, a link to it and recorders for the window, tray and prompt calls.
// The monitor is not started by the fixture, so a test can first prepare the link's state, inject
// a fault or hook a recorder, and then call StartMonitor.
class ConnectionE2e : public ::testing::Test {
  protected:
    explicit ConnectionE2e(std::vector<std::string> options = {})
        : sim_(options), link_(sim_.Roots()) {}
    void SetUp() override { TARNIX_REQUIRE_SIMULATOR(sim_); }
    void StartMonitor(MonitorIntervals intervals = {}, DeviceChangeWatch* changes = nullptr) {
        monitor_ = std::make_unique<ConnectionMonitor>(link_, finder_, window_, tray_, prompt_,
                                                       texts_, intervals, changes);
        monitor_->Start();
    }
    bool WaitForProf() { return window_.WaitFor(Kind::Send, kMsgKeyboardFound); }
    // The first 512 bytes of the default key block the link holds.
    static std::vector<std::uint8_t> DefaultBlockOf(const DeviceLink& link) {
        // The block must hold at least 512 bytes. The result has the same length as the
        // simulator's "default" dump, so the two can be compared whole.
        const KeyBlock block = link.State().DefaultKeyBlock();
        return {block.begin(), block.begin() + 512};
    }

    // The order of these members matters: link_ is built from sim_.Roots(), and monitor_, declared
    // last, is destroyed first, while the objects it was given still exist.
    SimulatorProcess sim_;
    DeviceLink link_;
    HidKeyboardFinder finder_;
    RecordingWindow window_;
    RecordingTray tray_;
    RecordingPrompt prompt_;
    FixedTexts texts_;
    std::unique_ptr<ConnectionMonitor> monitor_;
};

TEST_F(ConnectionE2e, KeyboardPresentAtStartIsAnnouncedAndOpenedOnce) {
    StartMonitor();
    ASSERT_TRUE(window_.WaitFor(Kind::Post, kMsgOpen));
    // The count is taken as soon as the open message is seen, so it also requires the found
    // message to have been sent before that.
    EXPECT_EQ(window_.Count(Kind::Send, kMsgKeyboardFound), 1);
    EXPECT_TRUE(tray_.WaitFor(false, kIconPresent));
    EXPECT_TRUE(link_.State().devicePresent);
    EXPECT_EQ(link_.State().macroCapacity, 64u * 128);
    EXPECT_EQ(DefaultBlockOf(link_), sim_.Dump("default"));
    const std::vector<std::string> requests = sim_.Requests();
    // Stops the test on an empty list, since the next line reads its first element.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].substr(6, 2), "03") << "the probe pass reads the status block first";
    EXPECT_TRUE(prompt_.Shown().empty());

    // Losing the keyboard: 18259, hidden window, absent icon, no known profile.
    link_.StateWriter().activeProfile = 1;
    // Taken before the command, so the one-second limit covers the simulator's answer as well as
    // the monitor's reaction.
    const auto unplugged = std::chrono::steady_clock::now();
    ASSERT_EQ(sim_.Control("unplug").substr(0, 2), "ok");
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardLost));
    EXPECT_LT(std::chrono::steady_clock::now() - unplugged, 1s);
    EXPECT_TRUE(window_.WaitFor(Kind::Hide, 0));
    EXPECT_TRUE(tray_.WaitFor(false, kIconAbsent));
    // Profile 1 was set before unplugging, so -1 shows that the loss cleared it.
    EXPECT_EQ(link_.State().activeProfile, -1);
    EXPECT_FALSE(link_.State().devicePresent);

    // Coming back: 'PROF' again, never a second 'OPEN'.
    ASSERT_EQ(sim_.Control("plug").substr(0, 2), "ok");
    // The last argument is a total since the start, not a number of new messages: the first
    // arrival was one, this is the second.
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardFound, 2));
    EXPECT_EQ(window_.Count(Kind::Post, kMsgOpen), 1);
}

// With device events the monitor needs no polling: it looks only when the nodes change, and a
// stop ends its wait at once.
TEST_F(ConnectionE2e, DeviceEventsAloneRevealLeavingAndArrival) {
    DeviceChangeWatch changes(sim_.Roots());
    ASSERT_TRUE(changes.Watching());
    // With every interval at an hour, polling cannot deliver the messages below in time; they have
    // to come from the device events.
    StartMonitor({.present = 1h, .absent = 1h, .watched = 1h}, &changes);
    ASSERT_TRUE(WaitForProf());
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(sim_.Control("unplug").substr(0, 2), "ok");
        ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardLost, round));
        ASSERT_EQ(sim_.Control("plug").substr(0, 2), "ok");
        // The arrival at the start already counts as one, so round 1 waits for the second found
        // message and round 2 for the third.
        ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardFound, round + 1));
    }
    const auto stopping = std::chrono::steady_clock::now();
    monitor_->Stop();
    // The monitor's own wait would last up to an hour, so finishing within five seconds means that
    // Stop interrupted it.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
}

TEST_F(ConnectionE2e, QuietStartAnnouncesWithoutOpening) {
    // Must be set before the monitor starts, because the first arrival is what would otherwise
    // post the open message.
    link_.StateWriter().firstConnectionHandled = true;  // started with "/Start"
    StartMonitor();
    ASSERT_TRUE(WaitForProf());
    EXPECT_TRUE(tray_.WaitFor(false, kIconPresent));
    ASSERT_EQ(sim_.Control("unplug").substr(0, 2), "ok");
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardLost));
    // Checked after the loss, so a whole connection has passed in which an open message could have
    // been posted.
    EXPECT_EQ(window_.Count(Kind::Post, kMsgOpen), 0);
}

TEST_F(ConnectionE2e, UnreadableDefaultKeyBlockIsReportedAndTheConnectionGoesOn) {
    // Request 1 is the probe pass's status read; request 2 the first chunk of the default block.
    ASSERT_EQ(sim_.Control("fault refuse 0xFF 2").substr(0, 2), "ok");
    KeyBlock installed{};
    // A known fill, installed before the start, shows whether the refused read changed any of the
    // 512 bytes compared below.
    installed.fill(0xA5);
    link_.StateWriter().SetDefaultKeyBlockStart(installed);
    StartMonitor();
    ASSERT_TRUE(WaitForProf());
    EXPECT_EQ(DefaultBlockOf(link_), std::vector<std::uint8_t>(512, 0xA5))
        << "the block installed before stays";
    EXPECT_EQ(link_.State().macroCapacity, 64u * 128) << "the status is read all the same";
    // Shown without the monitor waiting for OK, so it goes on watching.
    EXPECT_TRUE(prompt_.Shown().empty());
    // Compares the whole list, so a second notification would fail the test as well as a missing
    // one.
    EXPECT_EQ(prompt_.Notified(), std::vector<std::string>{"text of MAIN_DEFAULT_MATRIX_PROMPT"});
}

// A command-line session reads on connecting what the monitor reads on arrival.
TEST_F(ConnectionE2e, ASessionReadsTheDefaultBlockOrKeepsTheFallback) {
    KeyBlock fallback{};
    fallback.fill(0xA5);
    const std::vector<std::uint8_t> keyboards = sim_.Dump("default");
    ASSERT_EQ(keyboards.size(), 512u);
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "default block refused" : "default block read");
        // Connecting sends nothing before the default key block.
        if (refused) {
            // The request number is 1 here and 2 in the monitor's test, because no status read
            // comes before the block.
            ASSERT_EQ(sim_.Control("fault refuse 0xFF 1").substr(0, 2), "ok");
        }
        // Each round gets a link of its own, so the block read in the first round cannot pass for
        // the fallback in the second.
        DeviceLink link(sim_.Roots());
        const std::optional<KeyboardConnection> connection = ConnectKeyboard(link, fallback);
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->node, sim_.CommandNode());
        // A refused block still gives a connection; this flag is what tells the caller that the
        // fallback is in use.
        EXPECT_EQ(connection->defaultBlockRead, !refused);
        EXPECT_EQ(DefaultBlockOf(link), refused ? std::vector<std::uint8_t>(512, 0xA5) : keyboards);
        EXPECT_EQ(link.State().macroCapacity, 64u * 128);
        EXPECT_TRUE(link.State().devicePresent);
    }
}

// The keyboard is absent from the simulator's start, so the option has to go through the
// constructor, where sim_ is made.
class LatePlugE2e : public ConnectionE2e {
  protected:
    LatePlugE2e() : ConnectionE2e({"--unplugged"}) {}
};

TEST_F(LatePlugE2e, KeyboardPluggedInLaterIsAnnouncedButNotOpened) {
    StartMonitor();
    // Waits until the monitor has dealt with the start without a keyboard. Plugging in earlier
    // could make the keyboard count as present at the start, and the window would then be opened.
    ASSERT_TRUE(WaitUntil([&] { return link_.State().firstConnectionHandled.load(); }));
    EXPECT_EQ(window_.Count(Kind::Send, kMsgKeyboardFound), 0);
    ASSERT_EQ(sim_.Control("plug").substr(0, 2), "ok");
    ASSERT_TRUE(WaitForProf());
    EXPECT_TRUE(tray_.WaitFor(false, kIconPresent));
    ASSERT_EQ(sim_.Control("unplug").substr(0, 2), "ok");
    ASSERT_TRUE(window_.WaitFor(Kind::Send, kMsgKeyboardLost));
    EXPECT_EQ(window_.Count(Kind::Post, kMsgOpen), 0);
}

class CompactConnectionE2e : public ConnectionE2e {
  protected:
    CompactConnectionE2e() : ConnectionE2e({"--product", "0"}) {}
};

TEST_F(CompactConnectionE2e, VariantIsKnownBeforeProf) {
    unsigned keyCount = 0;
    unsigned keyBlockLength = 0;
    // Copies the values at the moment the message is sent. Reading them after the wait would also
    // pass if the monitor set them too late. The hook is in place before the monitor starts, so
    // the first message cannot slip by.
    window_.onSend = [&](unsigned message) {
        if (message != kMsgKeyboardFound) return;
        keyCount = link_.State().keyCount;
        keyBlockLength = link_.State().keyBlockLength;
    };
    StartMonitor();
    ASSERT_TRUE(WaitForProf());
    EXPECT_EQ(keyCount, 126u);
    // Three times the key count: 3 * 126 = 378.
    EXPECT_EQ(keyBlockLength, 378u);
}

// These tests leave the monitor unstarted, so the recorded timers and tray calls come from the
// listener alone.
class EventListenerE2e : public ConnectionE2e {};

TEST_F(EventListenerE2e, KeyboardEventsBecomeTimersAndIcons) {
    EventListener listener(sim_.Roots(), window_, tray_);
    listener.Start();
    // The listener may still be opening the interface: repeat the first event until it lands.
    ASSERT_TRUE(WaitUntil([&] {
        sim_.Control("event 0x0401");
        // The short wait lets a lost event be sent again soon, instead of using up the whole time
        // on one try.
        return window_.WaitFor(Kind::Timer, kTimerLightingReload, 1, 100ms);
    }));
    // One sending is enough from here on, since the event before it has shown that the listener is
    // reading.
    sim_.Control("event 0x0402");
    EXPECT_TRUE(window_.WaitFor(Kind::Timer, kTimerKeyboardReset));
    sim_.Control("event 0x1811");
    EXPECT_TRUE(tray_.WaitFor(true, 0));
    sim_.Control("event 0x1810");
    EXPECT_TRUE(tray_.WaitFor(false, 0));

    // After the keyboard left and came back, the listener finds it again.
    sim_.Control("unplug");
    sim_.Control("plug");
    // The retries above may have landed more than once, so the count so far is the base, and one
    // more reload proves that the listener reads again.
    const int reloads = window_.Count(Kind::Timer, kTimerLightingReload);
    EXPECT_TRUE(WaitUntil([&] {
        sim_.Control("event 0x0401");
        return window_.WaitFor(Kind::Timer, kTimerLightingReload, reloads + 1, 100ms);
    }));
    listener.Stop();  // ends the blocked read promptly
}

}  // namespace
}  // namespace tarnix
