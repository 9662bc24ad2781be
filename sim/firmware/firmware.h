// The keyboard's firmware as seen over the command interface: its memory areas (status block,
// lighting records, key blocks, macro image, default key block, per-key colours), the handling
// of every command report, and the faults a test can arm (lost, late, refused or stale replies,
// an unplug in the middle of a transfer).
//
// Firmware is a plain value-like object with no threads and no I/O: the device nodes feed it one
// request at a time and deliver the Outcome. Callers serialise access themselves.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "key_layout.h"
#include "report.h"

namespace tarnix_sim {

// Lighting modes the keyboard offers when nothing else is asked for: 1 to 18 and 20.
std::vector<std::uint8_t> DefaultModes();

// How much of its request's header (command, length, address) a reply repeats. The host is
// free to ignore these fields of a reply, so a keyboard may leave them zero.
enum class ReplyEcho {
    kFull,     // command, length and address
    kCommand,  // the command alone; length and address zero
    kNone,     // command, length and address zero
};

// "full", "command", "none".
std::optional<ReplyEcho> ReplyEchoByName(std::string_view name);

struct FirmwareConfig {
    std::uint16_t product_id = 0x5000;
    std::uint16_t firmware_version = 0x0110;
    std::uint8_t active_profile = 0;                   // 0..2
    std::uint8_t macro_capacity_units = 64;            // units of 128 bytes
    std::vector<std::uint8_t> modes = DefaultModes();  // at most 32; never 0 or 0xFE
    std::chrono::milliseconds latency{1};              // from a request to its reply
    ReplyEcho reply_echo = ReplyEcho::kFull;
};

enum class MemoryArea { kStatus, kLighting, kKeyBlocks, kMacro, kDefaultKeyBlock, kKeyColors };

// "status", "lighting", "keyblock", "macro", "default", "colors".
std::optional<MemoryArea> MemoryAreaByName(std::string_view name);
std::string_view MemoryAreaName(MemoryArea area);

// What the keyboard does besides (or instead of) answering.
enum class Effect {
    kNone,
    kUnplug,    // the keyboard leaves the bus and stays away
    kBootMode,  // the keyboard leaves and comes back a second later
};

struct Outcome {
    std::optional<Report> reply;         // none: nothing ever arrives for this request
    std::chrono::milliseconds delay{0};  // how long after the request the reply is readable
    Effect effect = Effect::kNone;
};

class Firmware {
  public:
    static constexpr unsigned kProfiles = 3;
    static constexpr std::size_t kStatusSize = 44;
    static constexpr std::size_t kLightingRecordSize = 42;
    static constexpr std::size_t kKeyColorsPerProfile = 512;
    static constexpr std::size_t kMacroUnit = 128;
    static constexpr std::size_t kMaxModes = 32;

    // Status block layout.
    static constexpr std::size_t kStatusFirmwareVersion = 8;  // 16-bit little-endian
    static constexpr std::size_t kStatusActiveProfile = 10;
    static constexpr std::size_t kStatusMacroCapacity = 11;
    static constexpr std::size_t kStatusModes = 12;

    // Throws std::invalid_argument for a configuration no keyboard has (unknown product,
    // profile above 2, more than 32 modes, a mode number 0 or 0xFE).
    explicit Firmware(const FirmwareConfig& config);

    // Handles one report written to the command interface (report ID already checked).
    Outcome HandleRequest(const Report& request);

    // Faults. "at" counts requests from now: 1 is the next request.
    // The `count` requests from the at-th on are processed but their replies are lost; 0
    // cancels. A new call replaces the last.
    void DropReplies(unsigned count, unsigned at = 1);
    void DelayNextReply(std::chrono::milliseconds extra);  // the next reply that is sent
    // The at-th request's reply, if it gets one, arrives `extra` late.
    void DelayReplyTo(unsigned at, std::chrono::milliseconds extra);
    void RefuseRequest(unsigned at, std::uint8_t status);  // not applied, answered with status
    void UnplugAtRequest(unsigned at);                     // not applied, the keyboard leaves
    void AnswerWithStaleReply(unsigned at);                // applied, answered with the last reply
    void ClearFaults();

    void SetLatency(std::chrono::milliseconds latency) { latency_ = latency; }
    std::chrono::milliseconds Latency() const { return latency_; }

    const Variant& variant() const { return variant_; }
    std::size_t MacroCapacity() const { return macro_.size(); }
    std::uint8_t ActiveProfile() const { return status_[kStatusActiveProfile]; }
    bool SetActiveProfile(unsigned profile);  // false above 2
    std::uint16_t FirmwareVersion() const;
    void SetFirmwareVersion(std::uint16_t version);

    // Lighting, key blocks, macro image, colours and active profile back to their factory content.
    // The identity (firmware version, capacity, modes) and armed faults stay.
    void ResetToFactory();

    std::span<const std::uint8_t> Memory(MemoryArea area) const;
    static bool HasProfiles(MemoryArea area);
    // One profile's part of a per-profile area; empty for other areas or a profile above 2.
    std::span<const std::uint8_t> ProfileMemory(MemoryArea area, unsigned profile) const;
    // Replaces a writable area whole (restoring saved state); false when the size differs or
    // the area is the status block or the default key block.
    bool ReplaceMemory(MemoryArea area, std::span<const std::uint8_t> bytes);

    // Grows with every change of memory; a saver compares it with the count it last saved.
    std::uint64_t ChangeCount() const { return change_count_; }
    std::uint64_t RequestCount() const { return request_count_; }

  private:
    struct ArmedFault {
        enum class Kind { kRefuse, kUnplug, kStale, kLate };
        std::uint64_t request_number;
        Kind kind;
        std::uint8_t status = 0;
        std::chrono::milliseconds delay{0};
    };

    std::optional<Report> Execute(const Report& request, Effect& effect);
    Report Read(const Report& request, const std::vector<std::uint8_t>& area, bool whole_payload);
    Report Write(const Report& request, std::vector<std::uint8_t>& area);
    Report WriteStatus(const Report& request);
    std::vector<std::uint8_t>* AreaBytes(MemoryArea area);
    void LoadFactoryContent();

    FirmwareConfig config_;
    Variant variant_;
    std::vector<std::uint8_t> status_;
    std::vector<std::uint8_t> lighting_;
    std::vector<std::uint8_t> key_blocks_;
    std::vector<std::uint8_t> macro_;
    std::vector<std::uint8_t> default_key_block_;
    std::vector<std::uint8_t> key_colors_;

    std::chrono::milliseconds latency_;
    std::vector<ArmedFault> armed_;
    // Requests numbered from drop_from_ up to, not including, drop_until_ lose their replies.
    std::uint64_t drop_from_ = 0;
    std::uint64_t drop_until_ = 0;
    std::optional<std::chrono::milliseconds> next_reply_delay_;
    std::optional<Report> last_reply_;
    std::uint64_t request_count_ = 0;
    std::uint64_t change_count_ = 0;
};

// A reply to `request` with the given status and no payload: header echoed, checksum sealed.
Report MakeReply(const Report& request, std::uint8_t status);

}  // namespace tarnix_sim
