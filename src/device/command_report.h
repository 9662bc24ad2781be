// The 64-byte report that carries every exchange with the keyboard's command interface, in
// both directions: report ID 4, a 16-bit checksum, command, payload length, 16-bit address,
// status, and 56 payload bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnix {

inline constexpr std::size_t kCommandReportSize = 64;
inline constexpr std::size_t kCommandPayloadSize = 56;
inline constexpr std::uint8_t kCommandReportId = 4;

using CommandReport = std::array<std::uint8_t, kCommandReportSize>;

struct ReportOffsets {
    static constexpr std::size_t kReportId = 0;
    static constexpr std::size_t kChecksum = 1;  // 16-bit little-endian
    static constexpr std::size_t kCommand = 3;
    static constexpr std::size_t kLength = 4;
    static constexpr std::size_t kAddress = 5;  // 16-bit little-endian
    static constexpr std::size_t kStatus = 7;
    static constexpr std::size_t kPayload = 8;
};

// The results every device operation returns; anything but kDevOk is a failure.
using DevResult = int;
inline constexpr DevResult kDevOk = 1;
inline constexpr DevResult kDevNoReply = 0;        // no keyboard, or no reply after 4 attempts
inline constexpr DevResult kDevWriteFailed = -1;   // the request was not written within 1000 ms
inline constexpr DevResult kDevRefusedFF = -102;   // status byte 0xFF
inline constexpr DevResult kDevRefusedFE = -103;   // status byte 0xFE
inline constexpr DevResult kDevBadProfile = -201;  // key-block transfer for profile 3 or more

// Sum of bytes 3 to 63 as unsigned bytes, truncated to 16 bits.
std::uint16_t CommandChecksum(const CommandReport& report);

// A zeroed request with the given fields and payload, checksum last.
CommandReport BuildRequest(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                           std::span<const std::uint8_t> payload = {});

// kDevOk, or the refusal the reply's status byte carries.
DevResult StatusOf(const CommandReport& reply);

// How much of its request a keyboard's reply repeats. The keyboard may leave the command, length
// and address of a reply zero: a keyboard repeats all three, the command alone, or none of them.
enum class ReplyEcho : std::uint8_t {
    Unknown,  // not learnt yet on this connection
    Full,     // command, length and address
    Command,  // the command; length and address zero
    None,     // command, length and address zero
};

// What `reply` repeats of `request`: Unknown when it has none of the three shapes, so it answers
// another request. For a request whose length and address are zero Full and Command look alike:
// only a request with a length tells them apart.
ReplyEcho EchoShownBy(std::span<const std::uint8_t> reply, const CommandReport& request);

// Whether `reply` can be the answer to `request` from a keyboard that repeats `echo`: Full
// compares command, length and address, Command the command alone, None takes any reply; while
// the echo is Unknown a reply in any of the three shapes is taken. A report too short to carry a
// status is never a reply.
bool Answers(std::span<const std::uint8_t> reply, const CommandReport& request, ReplyEcho echo);

}  // namespace tarnix
