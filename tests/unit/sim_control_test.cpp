// The simulator's control language: what each line does to the keyboard and what it answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/control.h"

namespace tarnix_sim {
namespace {

// Stands in for the USB side: it notes each call as text and answers with `failure`. An empty
// answer counts as success and becomes "ok"; other text comes back from Control after "error ".
class RecordingDevice : public DeviceHooks {
  public:
    std::string Plug() override {
        calls.push_back("plug");
        return failure;
    }
    std::string Unplug() override {
        calls.push_back("unplug");
        return failure;
    }
    std::string SendEvent(std::uint16_t usage) override {
        // The usage is noted in decimal, so "event 0x0401" shows up as "event 1025".
        calls.push_back("event " + std::to_string(usage));
        return failure;
    }
    std::vector<std::string> calls;
    std::string failure;
};

class SimControl : public ::testing::Test {
  protected:
    // Members are built in the order they are declared, so the firmware and the device must stand
    // before the control that is given them. Tests change `device.failure` and call the firmware
    // directly, and the control works on those same objects.
    Firmware firmware{FirmwareConfig{}};
    RecordingDevice device;
    Control control{firmware, device};
};

TEST_F(SimControl, DeviceCommandsReachTheDevice) {
    EXPECT_EQ(control.Execute("plug"), "ok");
    // A line end, leading blanks and repeated blanks between words make no difference.
    EXPECT_EQ(control.Execute("unplug\r\n"), "ok");
    EXPECT_EQ(control.Execute("  event   0x0401 "), "ok");
    EXPECT_EQ(control.Execute("event 6162"), "ok");
    // 0x1FFF (8191) is the largest usage accepted here; 0x2000 is among the malformed lines of the
    // next test.
    EXPECT_EQ(control.Execute("event 0x1FFF"), "ok");
    const std::vector<std::string> expected = {"plug", "unplug", "event 1025", "event 6162",
                                               "event 8191"};
    EXPECT_EQ(device.calls, expected);
}

TEST_F(SimControl, DeviceFailuresAreReportedAsErrors) {
    device.failure = "the keyboard is unplugged";
    EXPECT_EQ(control.Execute("event 0x0402"), "error the keyboard is unplugged");
}

TEST_F(SimControl, MalformedLinesAreErrorsAndChangeNothing) {
    // Each line has one flaw: an unknown word, a missing or extra argument, or a number out of
    // range. Positions count from 1, so "fault late 10 0" is an error, while "fault noreply 0" is
    // valid and used further down. Profiles run from 0 to 2, which rules out "set profile 3" and
    // "dump keyblock 3".
    const char* lines[] = {
        "",
        "   ",
        "jump",
        "plug now",
        "event",
        "event 0x2000",
        "event -1",
        "event 0x",
        "fault",
        "fault noreply",
        "fault late soon",
        "fault noreply 1 0",
        "fault noreply 1 2 3",
        "fault late 10 0",
        "fault late 10 x",
        "fault late 10 2 3",
        "fault refuse 0xFD 1",
        "fault refuse 0xFF",
        "fault refuse 0xFF 0",
        "fault unplug 0",
        "fault other",
        "fault clear now",
        "latency",
        "latency 60001",
        "dump",
        "dump flash",
        "dump status 0",
        "dump macro 1",
        "dump default 0",
        "dump keyblock 3",
        "dump keyblock 0 1",
        "set",
        "set profile 3",
        "set profile",
        "set firmware 0x10000",
        "set colour 1",
        "reset all",
    };
    // The bytes are copied because Memory gives a view of the firmware's own storage; comparing
    // two views would compare the block with itself.
    const std::vector<std::uint8_t> status(firmware.Memory(MemoryArea::kStatus).begin(),
                                           firmware.Memory(MemoryArea::kStatus).end());
    for (const char* line : lines) {
        const std::string answer = control.Execute(line);
        EXPECT_TRUE(answer.starts_with("error ")) << "'" << line << "' -> " << answer;
    }
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(
        std::equal(status.begin(), status.end(), firmware.Memory(MemoryArea::kStatus).begin()));
    // No fault got armed along the way.
    const Outcome outcome = firmware.HandleRequest(MakeCommandReport(1, 0, 0));
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ((*outcome.reply)[ReportField::kStatus], kStatusAccepted);
    // Still the default latency, so neither "latency 60001" nor a late fault took hold.
    EXPECT_EQ(outcome.delay, std::chrono::milliseconds(1));
}

TEST_F(SimControl, DumpGivesWholeAreasOrOneProfilesPart) {
    struct Case {
        const char* line;
        std::size_t bytes;
    };
    // Areas split by profile are three equal parts: lighting 3 * 42 = 126, key blocks and colours
    // 3 * 512 = 1536. The macro area is shared by the profiles and holds 64 * 128 = 8192 bytes.
    const Case cases[] = {
        {"dump status", 44},     {"dump lighting", 126},   {"dump lighting 2", 42},
        {"dump keyblock", 1536}, {"dump keyblock 0", 512}, {"dump macro", 8192},
        {"dump colors", 1536},   {"dump colors 1", 512},   {"dump default", 512},
    };
    for (const Case& c : cases) {
        const std::string answer = control.Execute(c.line);
        ASSERT_TRUE(answer.starts_with("ok ")) << c.line;
        // Skips "ok " so that only the hex digits are parsed.
        const auto bytes = ParseHex(std::string_view(answer).substr(3));
        ASSERT_TRUE(bytes) << c.line;
        EXPECT_EQ(bytes->size(), c.bytes) << c.line;
    }
    const auto part = ParseHex(control.Execute("dump lighting 1").substr(3));
    const auto lighting = firmware.ProfileMemory(MemoryArea::kLighting, 1);
    // The form with both end iterators also fails when the lengths differ.
    EXPECT_TRUE(std::equal(part->begin(), part->end(), lighting.begin(), lighting.end()));
}

TEST_F(SimControl, SetChangesWhatTheStatusBlockReports) {
    EXPECT_EQ(control.Execute("set profile 2"), "ok");
    EXPECT_EQ(control.Execute("set firmware 0x0120"), "ok");
    const auto status = ParseHex(control.Execute("dump status").substr(3));
    // The version is stored low byte first, 0x0120 as 20 01, and the active profile follows it at
    // offset 10.
    EXPECT_EQ((*status)[8], 0x20);
    EXPECT_EQ((*status)[9], 0x01);
    EXPECT_EQ((*status)[10], 2);
    EXPECT_EQ(control.Execute("set firmware 300"), "ok");
    EXPECT_EQ(firmware.FirmwareVersion(), 300);
}

TEST_F(SimControl, FaultsArmTheFirmware) {
    // Both faults count from now and share the count: request 1 is ordinary, request 2 is refused
    // and request 3 unplugs.
    ASSERT_EQ(control.Execute("fault refuse 0xFE 2"), "ok");
    ASSERT_EQ(control.Execute("fault unplug 3"), "ok");
    const Report request = MakeCommandReport(1, 0, 0);
    EXPECT_EQ((*firmware.HandleRequest(request).reply)[ReportField::kStatus], kStatusAccepted);
    EXPECT_EQ((*firmware.HandleRequest(request).reply)[ReportField::kStatus], kStatusBadChecksum);
    EXPECT_EQ(firmware.HandleRequest(request).effect, Effect::kUnplug);

    // The first request loses its reply, and the delay waits for the next one that is sent: 250 ms
    // plus the latency of 1 ms.
    ASSERT_EQ(control.Execute("fault noreply 1"), "ok");
    ASSERT_EQ(control.Execute("fault late 250"), "ok");
    EXPECT_FALSE(firmware.HandleRequest(request).reply);
    EXPECT_EQ(firmware.HandleRequest(request).delay, std::chrono::milliseconds(251));

    ASSERT_EQ(control.Execute("latency 0"), "ok");
    EXPECT_EQ(firmware.HandleRequest(request).delay, std::chrono::milliseconds(0));

    ASSERT_EQ(control.Execute("fault refuse 255 1"), "ok");
    ASSERT_EQ(control.Execute("fault clear"), "ok");
    EXPECT_EQ((*firmware.HandleRequest(request).reply)[ReportField::kStatus], kStatusAccepted);
}

// Lost and late replies aimed at a request: what each of the next six requests gets, as
// "-" (no reply) or its delay in ms beyond the latency of 1 ms.
TEST_F(SimControl, LostAndLateRepliesAimAtARequest) {
    struct Case {
        std::vector<const char*> lines;
        const char* replies;  // six requests
    };
    // "noreply N P" loses N replies from request P on, so "2 3" loses the third and fourth. A new
    // noreply replaces the one before and a count of 0 disarms it, but late faults add up. Without
    // a position, a late fault waits for a reply that is really sent; with one, it is spent on
    // that request even if the reply is lost, as "1 3" with "50 3" shows.
    const Case cases[] = {
        {{"fault noreply 2"}, "- - 0 0 0 0"},
        {{"fault noreply 2 1"}, "- - 0 0 0 0"},
        {{"fault noreply 2 3"}, "0 0 - - 0 0"},
        {{"fault noreply 1 6"}, "0 0 0 0 0 -"},
        {{"fault noreply 3 2", "fault noreply 0"}, "0 0 0 0 0 0"},
        {{"fault noreply 1 2", "fault noreply 1 4"}, "0 0 0 - 0 0"},
        {{"fault late 50"}, "50 0 0 0 0 0"},
        {{"fault late 50 1"}, "50 0 0 0 0 0"},
        {{"fault late 50 4"}, "0 0 0 50 0 0"},
        {{"fault late 50 2", "fault late 70 5"}, "0 50 0 0 70 0"},
        {{"fault noreply 1", "fault late 50"}, "- 50 0 0 0 0"},
        {{"fault noreply 1 3", "fault late 50 3"}, "0 0 - 0 0 0"},
        {{"fault noreply 1 3", "fault late 50 3", "fault clear"}, "0 0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        std::string armed;
        for (const char* line : c.lines) {
            ASSERT_EQ(control.Execute(line), "ok") << line;
            armed += std::string(line) + "; ";
        }
        std::string replies;
        for (int i = 0; i < 6; ++i) {
            const Outcome outcome = firmware.HandleRequest(MakeCommandReport(1, 0, 0));
            if (!replies.empty()) replies += ' ';
            replies += outcome.reply ? std::to_string(outcome.delay.count() - 1) : "-";
        }
        EXPECT_EQ(replies, c.replies) << armed;
        // The firmware is shared by all the cases, so a fault left armed would spill into the next
        // one.
        control.Execute("fault clear");
    }
}

TEST_F(SimControl, ResetUndoesWrites) {
    const std::vector<std::uint8_t> mode = {12};
    // Command 6 writes one byte at the start of the lighting area, the mode of profile 0. Its
    // factory value is 1, so 12 is a visible change for the reset to undo.
    firmware.HandleRequest(MakeCommandReport(6, 1, 0, mode));
    ASSERT_EQ(firmware.Memory(MemoryArea::kLighting)[0], 12);
    EXPECT_EQ(control.Execute("reset"), "ok");
    EXPECT_EQ(firmware.Memory(MemoryArea::kLighting)[0], 1);
}

}  // namespace
}  // namespace tarnix_sim
