/*
 * Builds the requests sent to the keyboard and judges the replies. BuildRequest fills a report and
 * seals it with CommandChecksum; StatusOf reads a reply's verdict, while EchoShownBy and Answers
 * decide whether a reply belongs to a request at all. The functions keep no state, so the caller
 * has to remember the echo it has learnt and pass it in.
 */
#include "device/command_report.h"

#include <algorithm>
#include <numeric>

namespace tarnix {

std::uint16_t CommandChecksum(const CommandReport& report) {
    // Starts after the checksum field, so storing the result doesn't alter the sum. 61 bytes of
    // 255 make 15555, which fits 16 bits.
    const unsigned sum =
        std::accumulate(report.begin() + ReportOffsets::kCommand, report.end(), 0u);
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

CommandReport BuildRequest(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                           std::span<const std::uint8_t> payload) {
    CommandReport report{};
    report[ReportOffsets::kReportId] = kCommandReportId;
    report[ReportOffsets::kCommand] = command;
    report[ReportOffsets::kLength] = length;
    report[ReportOffsets::kAddress] = static_cast<std::uint8_t>(address & 0xFF);
    report[ReportOffsets::kAddress + 1] = static_cast<std::uint8_t>(address >> 8);
    // Copies at most 56 bytes, and the rest stay zero. The length field is the caller's and isn't
    // derived from the payload.
    std::copy_n(payload.begin(), std::min(payload.size(), kCommandPayloadSize),
                report.begin() + ReportOffsets::kPayload);
    // For command 5, length 0, address 0x0102 and no payload the sum is 5 + 2 + 1 = 8, stored as
    // 8, 0.
    const std::uint16_t checksum = CommandChecksum(report);
    report[ReportOffsets::kChecksum] = static_cast<std::uint8_t>(checksum & 0xFF);
    report[ReportOffsets::kChecksum + 1] = static_cast<std::uint8_t>(checksum >> 8);
    return report;
}

DevResult StatusOf(const CommandReport& reply) {
    switch (reply[ReportOffsets::kStatus]) {
        case 0xFF:
            return kDevRefusedFF;
        case 0xFE:
            return kDevRefusedFE;
        default:
            return kDevOk;
    }
}

ReplyEcho EchoShownBy(std::span<const std::uint8_t> reply, const CommandReport& request) {
    if (reply.size() <= ReportOffsets::kStatus) return ReplyEcho::Unknown;
    const auto header = [](std::span<const std::uint8_t> report) {
        return std::array{report[ReportOffsets::kCommand], report[ReportOffsets::kLength],
                          report[ReportOffsets::kAddress], report[ReportOffsets::kAddress + 1]};
    };
    const std::array<std::uint8_t, 4> asked = header(request);
    const std::array<std::uint8_t, 4> told = header(reply);
    if (told == asked) return ReplyEcho::Full;
    if (told == std::array<std::uint8_t, 4>{asked[0], 0, 0, 0}) return ReplyEcho::Command;
    if (told == std::array<std::uint8_t, 4>{}) return ReplyEcho::None;
    return ReplyEcho::Unknown;
}

bool Answers(std::span<const std::uint8_t> reply, const CommandReport& request, ReplyEcho echo) {
    if (reply.size() <= ReportOffsets::kStatus) return false;
    switch (echo) {
        case ReplyEcho::Full:
            return EchoShownBy(reply, request) == ReplyEcho::Full;
        case ReplyEcho::Command:
            return reply[ReportOffsets::kCommand] == request[ReportOffsets::kCommand];
        case ReplyEcho::None:
            return true;
        case ReplyEcho::Unknown:
            // Accepts whichever shape fits, until the caller knows the echo.
            return EchoShownBy(reply, request) != ReplyEcho::Unknown;
    }
    return false;
}

}  // namespace tarnix
