// The 64-byte command report as the keyboard sees it: report ID 4, a 16-bit checksum over
// bytes 3 to 63, command, payload length, 16-bit address, status and 56 payload bytes. Requests
// and replies share the layout; a reply echoes the request's header and carries its own checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix_sim {

inline constexpr std::size_t kReportSize = 64;
inline constexpr std::size_t kMaxPayload = 56;
inline constexpr std::uint8_t kCommandReportId = 4;

using Report = std::array<std::uint8_t, kReportSize>;

struct ReportField {
    static constexpr std::size_t kReportId = 0;
    static constexpr std::size_t kChecksum = 1;  // 16-bit little-endian
    static constexpr std::size_t kCommand = 3;
    static constexpr std::size_t kLength = 4;
    static constexpr std::size_t kAddress = 5;  // 16-bit little-endian
    static constexpr std::size_t kStatus = 7;
    static constexpr std::size_t kPayload = 8;
};

// Status byte of a reply.
inline constexpr std::uint8_t kStatusAccepted = 0x00;
inline constexpr std::uint8_t kStatusRefused = 0xFF;      // bad command, address or value
inline constexpr std::uint8_t kStatusBadChecksum = 0xFE;  // the request's checksum was wrong

// Sum of bytes 3 to 63 as unsigned bytes, truncated to 16 bits.
std::uint16_t ReportChecksum(const Report& report);

// Stores the checksum of bytes 3 to 63 in bytes 1 and 2.
void SealReport(Report& report);

// A zeroed report with the given header and payload (at most 56 bytes are taken), sealed.
Report MakeCommandReport(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                         std::span<const std::uint8_t> payload = {});

std::uint16_t ReadLe16(const Report& report, std::size_t offset);

// Lower-case hexadecimal digits, two per byte, no separators.
std::string ToHex(std::span<const std::uint8_t> bytes);

// The bytes of an even-length string of hexadecimal digits (either case); none when malformed.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text);

}  // namespace tarnix_sim
