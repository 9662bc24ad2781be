/*
 * Models the keyboard's command side: memory areas held as byte vectors, and the replies to the
 * requests that read and write them. The constructor checks the configuration and builds the
 * status and default key blocks, then LoadFactoryContent fills the rest. HandleRequest numbers
 * each request, collects the faults due for that number and, unless one of them prevents it, lets
 * Execute check and dispatch the request to Read, Write or WriteStatus. Faults are stored under
 * absolute request numbers, so request_count_ must never go back while any are armed. Changes to
 * memory raise change_count_.
 */
#include "firmware.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tarnix_sim {

namespace {

// Command numbers.
constexpr std::uint8_t kCmdBeginBatch = 1;
constexpr std::uint8_t kCmdEndBatch = 2;
constexpr std::uint8_t kCmdReadStatus = 3;
constexpr std::uint8_t kCmdWriteStatus = 4;
constexpr std::uint8_t kCmdReadSettings = 5;
constexpr std::uint8_t kCmdWriteSettings = 6;
constexpr std::uint8_t kCmdReadKeyBlock = 7;
constexpr std::uint8_t kCmdWriteKeyBlock = 8;
constexpr std::uint8_t kCmdReadMacro = 9;
constexpr std::uint8_t kCmdWriteMacro = 10;
constexpr std::uint8_t kCmdReadDefaultKeyBlock = 15;
constexpr std::uint8_t kCmdReadKeyColors = 16;
constexpr std::uint8_t kCmdWriteKeyColors = 17;
// Fills both the command and the length byte of the boot-mode request; Execute's switch does not
// know it.
constexpr std::uint8_t kBootModeMarker = 0xEE;

// Bytes 0-7 of the status block: this firmware's signature. Programs carry them unchanged.
constexpr std::uint8_t kSignature[8] = {'T', 'X', 'K', 'B', 0x20, 0x01, 0x5A, 0xA5};

// The boot-mode request is the only one without a checksum: 04 00 00 EE EE and 59 zeros.
bool IsBootModeRequest(const Report& request) {
    if (request[ReportField::kCommand] != kBootModeMarker ||
        request[ReportField::kLength] != kBootModeMarker) {
        return false;
    }
    if (request[1] != 0 || request[2] != 0) return false;
    // A single other byte after the header makes this an ordinary request, which then has to pass
    // the checksum test.
    return std::all_of(request.begin() + 5, request.end(), [](std::uint8_t b) { return b == 0; });
}

struct Rgb {
    std::uint8_t r, g, b;
};

// Full saturation and value; hue in degrees.
Rgb HueToRgb(unsigned hue) {
    // Wrapping first keeps the sector in 0 to 5, so the default case below is sector 5.
    hue %= 360;
    const unsigned sector = hue / 60;
    // Position inside the sector scaled to a byte. Hue 90 is sector 1 with rising 30 * 255 / 60 =
    // 127 and falling 128, giving {128, 255, 0}.
    const auto rising = static_cast<std::uint8_t>((hue % 60) * 255 / 60);
    const auto falling = static_cast<std::uint8_t>(255 - rising);
    switch (sector) {
        case 0:
            return {255, rising, 0};
        case 1:
            return {falling, 255, 0};
        case 2:
            return {0, 255, rising};
        case 3:
            return {0, falling, 255};
        case 4:
            return {rising, 0, 255};
        default:
            return {255, 0, falling};
    }
}

// Linear mix in integers: step 0 gives from, step equal to steps gives to. From 0 to 40 at step 2
// of 5 is (0 * 3 + 40 * 2) / 5 = 16. The step must not exceed steps, since the subtraction is
// unsigned, and steps must not be 0.
Rgb Blend(Rgb from, Rgb to, unsigned step, unsigned steps) {
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * (steps - step) + b * step) / steps);
    };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
}

// The reply as it leaves the keyboard: the header fields it does not repeat are zero, and the
// checksum covers what is sent.
Report AsSent(Report reply, ReplyEcho echo) {
    if (echo == ReplyEcho::kFull) return reply;
    // kCommand keeps the command byte and clears from the length on; kNone clears the command too.
    // Clearing stops before the status byte, so status and payload survive.
    const std::size_t from =
        echo == ReplyEcho::kCommand ? ReportField::kLength : ReportField::kCommand;
    std::fill(reply.begin() + from, reply.begin() + ReportField::kStatus, 0);
    SealReport(reply);
    return reply;
}

}  // namespace

// Modes 1 to 18 and 20, without 19: 19 entries, within the limit of 32 that the constructor
// enforces.
std::vector<std::uint8_t> DefaultModes() {
    std::vector<std::uint8_t> modes;
    for (std::uint8_t m = 1; m <= 18; ++m)
        modes.push_back(m);
    modes.push_back(20);
    return modes;
}

// The match is exact, including case. The names must agree with MemoryAreaName, which maps the
// other way.
std::optional<MemoryArea> MemoryAreaByName(std::string_view name) {
    static constexpr std::pair<std::string_view, MemoryArea> kNames[] = {
        {"status", MemoryArea::kStatus},           {"lighting", MemoryArea::kLighting},
        {"keyblock", MemoryArea::kKeyBlocks},      {"macro", MemoryArea::kMacro},
        {"default", MemoryArea::kDefaultKeyBlock}, {"colors", MemoryArea::kKeyColors},
    };
    for (const auto& [text, area] : kNames) {
        if (text == name) return area;
    }
    return std::nullopt;
}

std::string_view MemoryAreaName(MemoryArea area) {
    switch (area) {
        case MemoryArea::kStatus:
            return "status";
        case MemoryArea::kLighting:
            return "lighting";
        case MemoryArea::kKeyBlocks:
            return "keyblock";
        case MemoryArea::kMacro:
            return "macro";
        case MemoryArea::kDefaultKeyBlock:
            return "default";
        case MemoryArea::kKeyColors:
            return "colors";
    }
    return "?";
}

std::optional<ReplyEcho> ReplyEchoByName(std::string_view name) {
    if (name == "full") return ReplyEcho::kFull;
    if (name == "command") return ReplyEcho::kCommand;
    if (name == "none") return ReplyEcho::kNone;
    return std::nullopt;
}

// Starts from zeros, copies the header fields from the command up to the status byte and seals
// last, because the checksum covers what was filled in. The payload stays zero; Read adds its
// bytes afterwards and has to seal again.
Report MakeReply(const Report& request, std::uint8_t status) {
    Report reply{};
    reply[ReportField::kReportId] = kCommandReportId;
    std::copy(request.begin() + ReportField::kCommand, request.begin() + ReportField::kStatus,
              reply.begin() + ReportField::kCommand);
    reply[ReportField::kStatus] = status;
    SealReport(reply);
    return reply;
}

// Throws std::invalid_argument on a bad configuration before any memory is built. The full variant
// is just a starting value, replaced once the product id is known to be valid.
Firmware::Firmware(const FirmwareConfig& config)
    : config_(config), variant_(kFullVariant), latency_(config.latency) {
    const auto variant = VariantForProduct(config.product_id);
    if (!variant) throw std::invalid_argument("unknown product id");
    if (config.active_profile >= kProfiles) throw std::invalid_argument("profile above 2");
    if (config.modes.size() > kMaxModes) throw std::invalid_argument("more than 32 modes");
    for (std::uint8_t m : config.modes) {
        if (m == 0 || m == 0xFE) throw std::invalid_argument("mode number 0 or 254");
    }
    variant_ = *variant;

    // Mode entries beyond the configured ones keep this zero, so a mode numbered 0 could not be
    // told from an unused entry.
    status_.assign(kStatusSize, 0);
    std::copy(std::begin(kSignature), std::end(kSignature), status_.begin());
    // Low byte first: version 0x0123 is stored as 0x23, 0x01.
    status_[kStatusFirmwareVersion] = static_cast<std::uint8_t>(config.firmware_version & 0xFF);
    status_[kStatusFirmwareVersion + 1] = static_cast<std::uint8_t>(config.firmware_version >> 8);
    status_[kStatusMacroCapacity] = config.macro_capacity_units;
    std::copy(config.modes.begin(), config.modes.end(), status_.begin() + kStatusModes);

    // Has to come before the factory content, which copies this block into each profile.
    default_key_block_ = BuildDefaultKeyBlock(variant_);
    LoadFactoryContent();
}

// Shared by the constructor and ResetToFactory. It restores the active profile, lighting, key
// blocks, macros and colours, but leaves the rest of the status block, the default key block,
// armed faults and the request count as they are.
void Firmware::LoadFactoryContent() {
    status_[kStatusActiveProfile] = config_.active_profile;

    // Profile 1: rainbow wave, brightness 4, speed 2, multicolour, white. Profile 2: breathing in
    // one azure colour. Profile 3: the per-key colour table.
    static constexpr std::uint8_t kRecords[kProfiles][8] = {
        {1, 4, 2, 0, 255, 255, 255, 255},
        {5, 3, 3, 0, 0, 0, 160, 255},
        {20, 5, 2, 0, 0, 255, 255, 255},
    };
    // Zeroes the area first, so whatever a record holds after its eight listed bytes is zero.
    lighting_.assign(kProfiles * kLightingRecordSize, 0);
    for (unsigned p = 0; p < kProfiles; ++p) {
        std::copy(std::begin(kRecords[p]), std::end(kRecords[p]),
                  lighting_.begin() + static_cast<std::ptrdiff_t>(p * kLightingRecordSize));
    }

    key_blocks_.clear();
    for (unsigned p = 0; p < kProfiles; ++p) {
        key_blocks_.insert(key_blocks_.end(), default_key_block_.begin(), default_key_block_.end());
    }

    // With a capacity of 0 units the area is empty, and macro reads and writes are then refused
    // because no address lies inside it.
    macro_.assign(std::size_t{config_.macro_capacity_units} * kMacroUnit, 0);

    // Colours follow the key matrix (rows of 21 positions): a rainbow across the columns, an
    // ocean gradient down the rows, a sunset across the columns.
    key_colors_.assign(kProfiles * kKeyColorsPerProfile, 0);
    for (unsigned pos = 0; pos < variant_.key_count; ++pos) {
        // Position 50 is row 2, column 8; its rainbow hue is 8 * 360 / 21 = 137, which gives {0,
        // 255, 72}. The gradient down the rows has 5 steps, so a variant may have at most 126
        // positions (rows 0 to 5).
        const unsigned row = pos / 21;
        const unsigned col = pos % 21;
        const Rgb colors[kProfiles] = {
            HueToRgb(col * 360 / 21),
            Blend({0, 255, 200}, {40, 0, 255}, row, 5),
            Blend({255, 140, 0}, {255, 0, 128}, col, 20),
        };
        for (unsigned p = 0; p < kProfiles; ++p) {
            // Three bytes per position, with the profiles' tables one after another: position 50
            // starts 150 bytes into its profile's table. Entries past the last key stay zero.
            const std::size_t at = p * kKeyColorsPerProfile + pos * 3;
            key_colors_[at] = colors[p].r;
            key_colors_[at + 1] = colors[p].g;
            key_colors_[at + 2] = colors[p].b;
        }
    }
    ++change_count_;
}

void Firmware::ResetToFactory() {
    LoadFactoryContent();
}

// A profile out of range returns false and changes neither the memory nor the change count.
bool Firmware::SetActiveProfile(unsigned profile) {
    if (profile >= kProfiles) return false;
    status_[kStatusActiveProfile] = static_cast<std::uint8_t>(profile);
    ++change_count_;
    return true;
}

std::uint16_t Firmware::FirmwareVersion() const {
    // The shift binds tighter than the OR, so bytes 0x23, 0x01 give 0x0123.
    return static_cast<std::uint16_t>(status_[kStatusFirmwareVersion] |
                                      status_[kStatusFirmwareVersion + 1] << 8);
}

void Firmware::SetFirmwareVersion(std::uint16_t version) {
    status_[kStatusFirmwareVersion] = static_cast<std::uint8_t>(version & 0xFF);
    status_[kStatusFirmwareVersion + 1] = static_cast<std::uint8_t>(version >> 8);
    ++change_count_;
}

// The one place that ties an area to its vector. Memory and ReplaceMemory dereference the result
// unchecked, so a new area needs a case here.
std::vector<std::uint8_t>* Firmware::AreaBytes(MemoryArea area) {
    switch (area) {
        case MemoryArea::kStatus:
            return &status_;
        case MemoryArea::kLighting:
            return &lighting_;
        case MemoryArea::kKeyBlocks:
            return &key_blocks_;
        case MemoryArea::kMacro:
            return &macro_;
        case MemoryArea::kDefaultKeyBlock:
            return &default_key_block_;
        case MemoryArea::kKeyColors:
            return &key_colors_;
    }
    return nullptr;
}

std::span<const std::uint8_t> Firmware::Memory(MemoryArea area) const {
    // The cast lets the const reader share AreaBytes; the bytes go out as const. The span views
    // the live vector, so later writes show through it.
    return *const_cast<Firmware*>(this)->AreaBytes(area);
}

bool Firmware::HasProfiles(MemoryArea area) {
    return area == MemoryArea::kLighting || area == MemoryArea::kKeyBlocks ||
           area == MemoryArea::kKeyColors;
}

std::span<const std::uint8_t> Firmware::ProfileMemory(MemoryArea area, unsigned profile) const {
    if (!HasProfiles(area) || profile >= kProfiles) return {};
    const std::span<const std::uint8_t> all = Memory(area);
    // Relies on these areas being three equal parts in profile order, as LoadFactoryContent lays
    // them out.
    const std::size_t part = all.size() / kProfiles;
    return all.subspan(profile * part, part);
}

bool Firmware::ReplaceMemory(MemoryArea area, std::span<const std::uint8_t> bytes) {
    if (area == MemoryArea::kStatus || area == MemoryArea::kDefaultKeyBlock) return false;
    std::vector<std::uint8_t>& target = *AreaBytes(area);
    // Only an exact fit is taken, so an area keeps its size and the split into profiles stays
    // valid.
    if (bytes.size() != target.size()) return false;
    std::copy(bytes.begin(), bytes.end(), target.begin());
    ++change_count_;
    return true;
}

void Firmware::DropReplies(unsigned count, unsigned at) {
    // Kept as a half-open range of request numbers: after 10 requests, count 2 at 3 gives 13 to
    // 15, so 13 and 14 lose their replies. A new call replaces the earlier range.
    drop_from_ = request_count_ + at;
    drop_until_ = drop_from_ + count;
}

void Firmware::DelayNextReply(std::chrono::milliseconds extra) {
    // There is one slot: a second call before a reply has used it replaces the first delay.
    next_reply_delay_ = extra;
}

void Firmware::DelayReplyTo(unsigned at, std::chrono::milliseconds extra) {
    // Unlike the drop range and the next-reply delay, armed faults add up, and several may name
    // the same request.
    armed_.push_back({request_count_ + at, ArmedFault::Kind::kLate, 0, extra});
}

void Firmware::RefuseRequest(unsigned at, std::uint8_t status) {
    armed_.push_back({request_count_ + at, ArmedFault::Kind::kRefuse, status});
}

void Firmware::UnplugAtRequest(unsigned at) {
    armed_.push_back({request_count_ + at, ArmedFault::Kind::kUnplug});
}

void Firmware::AnswerWithStaleReply(unsigned at) {
    armed_.push_back({request_count_ + at, ArmedFault::Kind::kStale});
}

void Firmware::ClearFaults() {
    armed_.clear();
    // An empty range matches no request. The last reply is kept, so a stale fault armed later can
    // still use it.
    drop_from_ = drop_until_ = 0;
    next_reply_delay_.reset();
}

Outcome Firmware::HandleRequest(const Report& request) {
    // Counted before the faults are looked up, so a fault armed at 1 meets the very next request.
    // Refused, dropped and unplugging requests count as well.
    const std::uint64_t number = ++request_count_;
    bool unplug = false;
    bool stale = false;
    std::optional<std::uint8_t> refusal;
    std::optional<std::chrono::milliseconds> late;
    // Gathers what is armed for this number and removes it in the same pass, so a fault fires
    // once.
    std::erase_if(armed_, [&](const ArmedFault& fault) {
        if (fault.request_number != number) return false;
        switch (fault.kind) {
            case ArmedFault::Kind::kUnplug:
                unplug = true;
                break;
            case ArmedFault::Kind::kRefuse:
                refusal = fault.status;
                break;
            case ArmedFault::Kind::kStale:
                stale = true;
                break;
            case ArmedFault::Kind::kLate:
                late = fault.delay;
                break;
        }
        return true;
    });
    const bool drop = number >= drop_from_ && number < drop_until_;

    Outcome outcome;
    // Unplugging wins over the other faults due for this request; they have already been removed
    // and are lost.
    if (unplug) {
        // The cable is pulled as the request goes out: nothing is applied or answered.
        outcome.effect = Effect::kUnplug;
        return outcome;
    }

    std::optional<Report> reply;
    // A refused request never reaches Execute, so memory stays unchanged, and even a boot-mode
    // request gets a reply.
    if (refusal) {
        reply = MakeReply(request, *refusal);
    } else {
        reply = Execute(request, outcome.effect);
    }
    if (reply && stale) {
        // The host gets the reply that was meant for an earlier request.
        Report fresh = *reply;
        // Only the reply is exchanged; the request itself has been carried out. The fresh reply is
        // remembered below, so with stale faults on B and C in the sequence A, B, C, B gets A's
        // reply and C gets B's.
        if (last_reply_) {
            reply = *last_reply_;
        } else {
            Effect ignored = Effect::kNone;
            // No earlier reply exists yet, so one to a status read is made up. Its effect goes
            // into a throwaway variable to keep the real outcome untouched.
            reply = Execute(MakeCommandReport(kCmdReadStatus, kStatusSize, 0), ignored);
        }
        last_reply_ = fresh;
    } else if (reply) {
        // Stored before the drop test and before AsSent clears fields, so a lost reply can still
        // turn up later as a stale one.
        last_reply_ = reply;
    }
    // The drop is applied after execution: a write whose reply is lost has still changed the
    // memory.
    if (reply && !drop) {
        outcome.reply = AsSent(*reply, config_.reply_echo);
        outcome.delay = latency_;
        // A delay aimed at this request goes first and leaves the next-reply delay armed for a
        // later one. Either is added to the latency: 5 ms plus 200 ms gives 205 ms.
        if (late) {
            outcome.delay += *late;
        } else if (next_reply_delay_) {
            outcome.delay += *next_reply_delay_;
            // Used up only by a reply that is sent; a dropped reply leaves it waiting.
            next_reply_delay_.reset();
        }
    }
    return outcome;
}

std::optional<Report> Firmware::Execute(const Report& request, Effect& effect) {
    // Must precede the checksum test, since this request carries no checksum to pass. It is the
    // one case without a reply, and the one that sets the effect.
    if (IsBootModeRequest(request)) {
        effect = Effect::kBootMode;
        return std::nullopt;
    }
    if (ReadLe16(request, ReportField::kChecksum) != ReportChecksum(request)) {
        return MakeReply(request, kStatusBadChecksum);
    }
    switch (request[ReportField::kCommand]) {
        // These are acknowledged and touch no memory. Writes therefore take effect at once,
        // whether or not they stand between a begin and an end.
        case kCmdBeginBatch:
        case kCmdEndBatch:
        case 11:
        case 12:
        case 13:
        case 14:
            return MakeReply(request, kStatusAccepted);
        case kCmdReadStatus:
            return Read(request, status_, false);
        case kCmdWriteStatus:
            return WriteStatus(request);
        case kCmdReadSettings:
            return Read(request, lighting_, true);
        case kCmdWriteSettings:
            return Write(request, lighting_);
        case kCmdReadKeyBlock:
            // The three profiles' key blocks form one address range here, so the address alone
            // selects the profile.
            return Read(request, key_blocks_, false);
        case kCmdWriteKeyBlock:
            return Write(request, key_blocks_);
        case kCmdReadMacro:
            return Read(request, macro_, false);
        case kCmdWriteMacro:
            return Write(request, macro_);
        // No write command leads to this area, and ReplaceMemory refuses it too.
        case kCmdReadDefaultKeyBlock:
            return Read(request, default_key_block_, false);
        case kCmdReadKeyColors:
            return Read(request, key_colors_, false);
        case kCmdWriteKeyColors:
            return Write(request, key_colors_);
        default:
            return MakeReply(request, kStatusRefused);
    }
}

// Copies `length` bytes (56 for a settings read, whatever the length) from the address; bytes
// beyond the end of the area read as zero. The start must lie inside the area.
Report Firmware::Read(const Report& request, const std::vector<std::uint8_t>& area,
                      bool whole_payload) {
    const std::size_t length = request[ReportField::kLength];
    const std::size_t address = ReadLe16(request, ReportField::kAddress);
    // A length of 0 is accepted as long as the address lies inside the area.
    if (length > kMaxPayload || address >= area.size()) return MakeReply(request, kStatusRefused);
    Report reply = MakeReply(request, kStatusAccepted);
    const std::size_t wanted = whole_payload ? kMaxPayload : length;
    // In a 100-byte area, 56 bytes from address 90 yield 10 real bytes; the other 46 keep the
    // zeros from MakeReply.
    const std::size_t available = std::min(wanted, area.size() - address);
    std::copy_n(area.begin() + static_cast<std::ptrdiff_t>(address), available,
                reply.begin() + ReportField::kPayload);
    // MakeReply sealed an empty payload, so the checksum has to be computed again.
    SealReport(reply);
    return reply;
}

// Stores `length` payload bytes at the address; the whole write must fit inside the area.
Report Firmware::Write(const Report& request, std::vector<std::uint8_t>& area) {
    const std::size_t length = request[ReportField::kLength];
    const std::size_t address = ReadLe16(request, ReportField::kAddress);
    // The address has 16 bits and the sum is a size_t, so it cannot wrap. In a 100-byte area, 10
    // bytes at address 90 fit and 11 are refused without storing a part.
    if (length > kMaxPayload || address >= area.size() || address + length > area.size()) {
        return MakeReply(request, kStatusRefused);
    }
    std::copy_n(request.begin() + ReportField::kPayload, length,
                area.begin() + static_cast<std::ptrdiff_t>(address));
    // Counts accepted writes, not differences: the same bytes again, or a length of 0, also raise
    // it.
    ++change_count_;
    return MakeReply(request, kStatusAccepted);
}

// Only the active profile of the status block is the host's to change; signature, firmware
// version, macro capacity and offered modes are the keyboard's own and stay as they are.
Report Firmware::WriteStatus(const Report& request) {
    const std::size_t length = request[ReportField::kLength];
    const std::size_t address = ReadLe16(request, ReportField::kAddress);
    if (length > kMaxPayload || address >= kStatusSize || address + length > kStatusSize) {
        return MakeReply(request, kStatusRefused);
    }
    // True when the written range covers the profile byte. The payload index below is its distance
    // from the address: a write starting two bytes before it finds the profile in payload byte 2.
    if (address <= kStatusActiveProfile && kStatusActiveProfile < address + length) {
        const std::uint8_t profile =
            request[ReportField::kPayload + kStatusActiveProfile - address];
        // Checked before storing, so the active profile stays below kProfiles.
        if (profile >= kProfiles) return MakeReply(request, kStatusRefused);
        status_[kStatusActiveProfile] = profile;
        ++change_count_;
    }
    // Other bytes are ignored yet accepted, so a host can write back a whole block it has read
    // with only the profile changed.
    return MakeReply(request, kStatusAccepted);
}

}  // namespace tarnix_sim
