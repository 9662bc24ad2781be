/*
 * Builds and seals command reports, and converts bytes to and from hexadecimal text.
 * MakeCommandReport fills in the fields and calls SealReport last, which stores the sum from
 * ReportChecksum; code that changes a summed byte afterwards must seal the report again.
 */
#include "report.h"

#include <algorithm>

namespace tarnix_sim {

std::uint16_t ReportChecksum(const Report& report) {
    unsigned sum = 0;
    // Bytes before the command field, such as the report ID, are not summed.
    for (std::size_t i = ReportField::kCommand; i < kReportSize; ++i)
        sum += report[i];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

void SealReport(Report& report) {
    const std::uint16_t sum = ReportChecksum(report);
    report[ReportField::kChecksum] = static_cast<std::uint8_t>(sum & 0xFF);
    report[ReportField::kChecksum + 1] = static_cast<std::uint8_t>(sum >> 8);
}

Report MakeCommandReport(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                         std::span<const std::uint8_t> payload) {
    // Starting from zeros matters, since unused payload bytes are part of the sum too.
    Report report{};
    report[ReportField::kReportId] = kCommandReportId;
    report[ReportField::kCommand] = command;
    report[ReportField::kLength] = length;
    report[ReportField::kAddress] = static_cast<std::uint8_t>(address & 0xFF);
    report[ReportField::kAddress + 1] = static_cast<std::uint8_t>(address >> 8);
    // A longer payload is cut, but the length field keeps the caller's value; the two are
    // independent.
    const std::size_t n = std::min(payload.size(), kMaxPayload);
    std::copy_n(payload.begin(), n, report.begin() + ReportField::kPayload);
    SealReport(report);
    return report;
}

std::uint16_t ReadLe16(const Report& report, std::size_t offset) {
    // Low byte first: 0x10 then 0x01 gives 0x0110. The offset must leave room for the second byte.
    return static_cast<std::uint16_t>(report[offset] | (report[offset + 1] << 8));
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Reads back what ToHex writes, and upper case too. Empty text gives an empty vector, not a
// failure.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        // Must precede the shift, because -1 marks a character that is no hex digit.
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return bytes;
}

}  // namespace tarnix_sim
