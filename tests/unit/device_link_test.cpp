// The device link against a scripted keyboard: what it learns of a keyboard's replies at each
// connection, and which reports it takes as replies afterwards.
#include "device/device_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "device/keyboard_arrival.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

// A reply with the given header and status 0, its payload filled with `marker`.
CommandReport Reply(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                    std::uint8_t marker) {
    CommandReport reply{};
    reply[ReportOffsets::kReportId] = kCommandReportId;
    reply[ReportOffsets::kCommand] = command;
    reply[ReportOffsets::kLength] = length;
    reply[ReportOffsets::kAddress] = static_cast<std::uint8_t>(address & 0xFF);
    reply[ReportOffsets::kAddress + 1] = static_cast<std::uint8_t>(address >> 8);
    std::fill(reply.begin() + ReportOffsets::kPayload, reply.end(), marker);
    return reply;
}

// Answers every request written with the reports `answer` gives, all readable at once.
class ScriptedKeyboard final : public CommandTransport {
  public:
    std::function<std::vector<CommandReport>(const CommandReport&)> answer;

    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead, std::optional<int>) override {
        bytesRead = 0;
        if (waiting_.empty()) return false;
        std::copy_n(waiting_.front().begin(), buffer.size(), buffer.begin());
        bytesRead = buffer.size();
        waiting_.pop_front();
        return true;
    }
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
               std::optional<int>) override {
        CommandReport request{};
        std::copy_n(report.begin(), request.size(), request.begin());
        for (const CommandReport& reply : answer(request))
            waiting_.push_back(reply);
        bytesWritten = report.size();
        return true;
    }
    const std::string& Path() const override { return path_; }

  private:
    std::deque<CommandReport> waiting_;
    std::string path_ = "/nonexistent/scripted-hidraw";
};

// Each case is a keyboard that repeats `echo` of its requests. Its status reply comes after a
// report that answers another request, which is passed over and teaches nothing; then a settings
// read is answered by a report shaped `other` before its own reply: taken only when `otherTaken`.
// The cases run one after the other over one link, each as a new connection.
TEST(DeviceLinkReplyEcho, LearntFromTheStatusReadOfEachConnectionAndMatchedOnExactly) {
    struct Case {
        const char* name;
        ReplyEcho echo;
        CommandReport other;
        bool otherTaken;
    };
    constexpr std::uint8_t kOther = 0xEE;
    const Case cases[] = {
        {"full: a reply that repeats only the command answers another request", ReplyEcho::Full,
         Reply(5, 0, 0, kOther), false},
        {"command: a reply that repeats nothing answers another request", ReplyEcho::Command,
         Reply(0, 0, 0, kOther), false},
        {"none: the first report after the request is the reply", ReplyEcho::None,
         Reply(3, 44, 0, kOther), true},
        {"full again: learnt afresh at the next connection", ReplyEcho::Full,
         Reply(0, 0, 0, kOther), false},
    };
    testing::TempFolder runtime;
    testing::ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.Folder());
    ScriptedKeyboard keyboard;
    DeviceLink link(keyboard);
    link.SetTimeouts({.writeMs = 100, .readMs = 20, .attempts = 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shaped = [&](const CommandReport& request, std::uint8_t marker) {
            const std::uint8_t command = request[ReportOffsets::kCommand];
            switch (c.echo) {
                case ReplyEcho::Full:
                    return Reply(
                        command, request[ReportOffsets::kLength],
                        static_cast<std::uint16_t>(request[ReportOffsets::kAddress] |
                                                   request[ReportOffsets::kAddress + 1] << 8),
                        marker);
                case ReplyEcho::Command:
                    return Reply(command, 0, 0, marker);
                default:
                    return Reply(0, 0, 0, marker);
            }
        };
        keyboard.answer = [&](const CommandReport& request) -> std::vector<CommandReport> {
            if (request[ReportOffsets::kCommand] == 3)
                return {Reply(5, 56, 42, kOther), shaped(request, 0x33)};
            return {c.other, shaped(request, 0x55)};
        };
        RecordArrivedKeyboard(link.StateWriter(), kProductFull);
        EXPECT_EQ(link.State().replyEcho, ReplyEcho::Unknown);

        StatusBlock status{};
        ASSERT_EQ(link.DevReadStatus(status), kDevOk);
        EXPECT_EQ(status[0], 0x33);
        EXPECT_EQ(link.State().replyEcho, c.echo);

        std::array<std::uint8_t, kCommandPayloadSize> settings{};
        ASSERT_EQ(link.DevReadSettings(settings, 56, 42), kDevOk);
        EXPECT_EQ(settings[0], c.otherTaken ? kOther : 0x55);
    }
}

}  // namespace
}  // namespace tarnix
