// The simulated keyboard's command handling: replies, memory areas, refusals and faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "firmware/firmware.h"

namespace tarnix_sim {
namespace {

using std::chrono::milliseconds;

// Copies the first n payload bytes out of a reply. The iterators are not checked, so n must not
// exceed kMaxPayload.
std::vector<std::uint8_t> Payload(const Report& reply, std::size_t n) {
    return {reply.begin() + ReportField::kPayload, reply.begin() + ReportField::kPayload + n};
}

// Builds a request with a valid checksum. The length is passed apart from the payload because a
// read states how many bytes it wants and carries none.
Report Request(std::uint8_t command, std::uint8_t length, std::uint16_t address,
               const std::vector<std::uint8_t>& payload = {}) {
    return MakeCommandReport(command, length, address, payload);
}

// Memory and ProfileMemory give views of live storage. A snapshot is needed wherever a test
// compares the state before and after a request.
std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// For requests that must be answered. A missing reply fails the test but yields an all-zero
// report, so the caller can go on without reading an empty optional. EXPECT is used because
// GoogleTest's ASSERT macros need a function that returns void.
Report Answer(Firmware& firmware, const Report& request) {
    const Outcome outcome = firmware.HandleRequest(request);
    EXPECT_TRUE(outcome.reply.has_value());
    return outcome.reply.value_or(Report{});
}

TEST(SimReport, ChecksumCoversBytes3To63) {
    const Report begin = MakeCommandReport(1, 0, 0);
    EXPECT_EQ(begin[1], 0x01);
    EXPECT_EQ(begin[2], 0x00);
    const Report status = MakeCommandReport(3, 44, 0);
    // The sum of the bytes from 3 on is 3 + 44 = 47 = 0x2F, stored low byte first in bytes 1 and
    // 2.
    EXPECT_EQ(status[1], 0x2F);
    EXPECT_EQ(status[2], 0x00);
    // Carries into the high byte.
    const std::vector<std::uint8_t> ones(56, 0xFF);
    const Report full = MakeCommandReport(6, 56, 0x0102, ones);
    // The address counts as its two bytes, 2 and 1, not as 258. The sum is 6 + 56 + 2 + 1 + 14280
    // = 14345 = 0x3809, so byte 1 holds 0x09 and byte 2 holds 0x38.
    EXPECT_EQ(ReadLe16(full, 1), (6 + 56 + 2 + 1 + 56 * 0xFF) & 0xFFFF);
}

TEST(SimFirmware, ReplyEchoesHeaderAndCarriesItsOwnChecksum) {
    Firmware firmware{FirmwareConfig{}};
    // Length and address are both 42, the size of one lighting record, so this reads from the
    // start of the second profile's record.
    const Report reply = Answer(firmware, Request(5, 42, 42));
    EXPECT_EQ(reply[ReportField::kReportId], kCommandReportId);
    EXPECT_EQ(reply[ReportField::kCommand], 5);
    EXPECT_EQ(reply[ReportField::kLength], 42);
    EXPECT_EQ(ReadLe16(reply, ReportField::kAddress), 42);
    EXPECT_EQ(reply[ReportField::kStatus], kStatusAccepted);
    // The reply cannot reuse the request's checksum, since the status and payload bytes count in
    // the sum too.
    EXPECT_EQ(ReadLe16(reply, ReportField::kChecksum), ReportChecksum(reply));
}

// A keyboard that repeats less of its request leaves those header bytes zero; the status, the
// payload and a checksum over what is sent are the same, refusals and stale replies included.
TEST(SimFirmware, ReplyEchoLeavesTheFieldsItDoesNotRepeatZero) {
    struct Case {
        ReplyEcho echo;
        std::uint8_t command, length;
        std::uint16_t address;
    };
    // The last three numbers are the header bytes expected back for the request 5, 42, 42 under
    // each kind of echo.
    const Case cases[] = {
        {ReplyEcho::kFull, 5, 42, 42},
        {ReplyEcho::kCommand, 5, 0, 0},
        {ReplyEcho::kNone, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.echo));
        FirmwareConfig config;
        config.reply_echo = c.echo;
        Firmware firmware(config);
        // A second keyboard with the full echo supplies the payload to compare with: the echo
        // setting may change the header but not the data.
        Firmware full{FirmwareConfig{}};
        const Report request = Request(5, 42, 42);
        const Report reply = Answer(firmware, request);
        EXPECT_EQ(reply[ReportField::kReportId], kCommandReportId);
        EXPECT_EQ(reply[ReportField::kCommand], c.command);
        EXPECT_EQ(reply[ReportField::kLength], c.length);
        EXPECT_EQ(ReadLe16(reply, ReportField::kAddress), c.address);
        EXPECT_EQ(reply[ReportField::kStatus], kStatusAccepted);
        EXPECT_EQ(Payload(reply, kMaxPayload), Payload(Answer(full, request), kMaxPayload));
        EXPECT_EQ(ReadLe16(reply, ReportField::kChecksum), ReportChecksum(reply));

        // A count of 1 means the very next request.
        firmware.RefuseRequest(1, kStatusRefused);
        const Report refused = Answer(firmware, Request(6, 1, 0, {7}));
        // The table's numbers tell which fields are echoed: a command of 0 means that it is not
        // repeated, otherwise the refused command 6 comes back. The length works the same way and
        // is 1 only with the full echo.
        EXPECT_EQ(refused[ReportField::kCommand], c.command == 0 ? 0 : 6);
        EXPECT_EQ(refused[ReportField::kLength], c.length == 0 ? 0 : 1);
        EXPECT_EQ(refused[ReportField::kStatus], kStatusRefused);
        EXPECT_EQ(ReadLe16(refused, ReportField::kChecksum), ReportChecksum(refused));

        firmware.AnswerWithStaleReply(1);
        // The status read is answered with the report sent just before, the refusal of command 6.
        // Its header was already cut down by the echo setting, so the same expectations hold as
        // above.
        const Report stale = Answer(firmware, Request(3, 44, 0));
        EXPECT_EQ(stale[ReportField::kCommand], c.command == 0 ? 0 : 6) << "the refusal again";
        EXPECT_EQ(stale[ReportField::kLength], c.length == 0 ? 0 : 1);
    }
}

TEST(SimFirmware, StatusBlockHoldsIdentityProfileCapacityAndModes) {
    FirmwareConfig config;
    config.firmware_version = 0x0123;
    config.active_profile = 2;
    config.macro_capacity_units = 40;
    config.modes = {3, 20, 7};
    Firmware firmware(config);
    const Report reply = Answer(firmware, Request(3, 44, 0));
    const auto block = Payload(reply, 44);
    // Version 0x0123 is stored low byte first at 8 and 9, followed by the profile at 10, the macro
    // capacity at 11 and the list of modes from 12 on.
    EXPECT_EQ(block[8], 0x23);
    EXPECT_EQ(block[9], 0x01);
    EXPECT_EQ(block[10], 2);
    EXPECT_EQ(block[11], 40);
    EXPECT_EQ(block[12], 3);
    EXPECT_EQ(block[13], 20);
    EXPECT_EQ(block[14], 7);
    // Three modes fill 12 to 14; the rest of the block up to 43 must be zero.
    EXPECT_TRUE(std::all_of(block.begin() + 15, block.end(), [](auto b) { return b == 0; }));
    // The capacity is counted in units of 128 bytes: 40 units are 5120 bytes.
    EXPECT_EQ(firmware.MacroCapacity(), 40u * 128u);
}

TEST(SimFirmware, DefaultModesAreOneToEighteenAndTwenty) {
    Firmware firmware{FirmwareConfig{}};
    const auto status = firmware.Memory(MemoryArea::kStatus);
    // Modes 1 to 18 fill offsets 12 to 29, so 20 comes directly after them at 30 and the list
    // skips 19.
    for (unsigned i = 0; i < 18; ++i)
        EXPECT_EQ(status[12 + i], i + 1);
    EXPECT_EQ(status[30], 20);
    EXPECT_EQ(status[31], 0);
}

// One request that must be refused. The product decides the size of a key block: 512 bytes for
// 0x5000, and 378 (126 keys of 3 bytes) for 0x0000. `status` is the refusal expected.
struct RefusalCase {
    const char* name;
    std::uint16_t product;
    Report request;
    std::uint8_t status;
};

// Flips the lowest bit of the checksum's low byte, which makes any valid checksum wrong by one.
// The report is taken by value, so the caller's copy stays valid.
Report WithBadChecksum(Report report) {
    report[1] ^= 0x01;
    return report;
}

TEST(SimFirmware, RefusesWhatDoesNotFitOrIsUnknown) {
    const std::vector<std::uint8_t> two = {1, 2};
    // Most cases sit right at a limit. Writes must fit whole: 7 bytes at 120 end at 127, one past
    // the 126 bytes of lighting, and 2 bytes at 1535 end one past the 1536 of the key blocks. The
    // reads of areas start at or beyond the end; a settings read that starts inside and runs over
    // is accepted, as a later test shows.
    const RefusalCase cases[] = {
        {"unknown command 0x20", 0x5000, Request(0x20, 0, 0), kStatusRefused},
        {"command 0", 0x5000, Request(0, 0, 0), kStatusRefused},
        {"command 0xEE with a checksum", 0x5000, Request(0xEE, 0xEE, 0), kStatusRefused},
        {"wrong checksum", 0x5000, WithBadChecksum(Request(3, 44, 0)), kStatusBadChecksum},
        {"wrong checksum on a simple command", 0x5000, WithBadChecksum(Request(1, 0, 0)),
         kStatusBadChecksum},
        {"read length above 56", 0x5000, Request(7, 57, 0), kStatusRefused},
        {"status read starting past the block", 0x5000, Request(3, 1, 44), kStatusRefused},
        {"settings read starting past the records", 0x5000, Request(5, 56, 126), kStatusRefused},
        {"lighting write crossing the end", 0x5000,
         Request(6, 7, 120, std::vector<std::uint8_t>(7)), kStatusRefused},
        {"key block write crossing the end", 0x5000, Request(8, 2, 1535, two), kStatusRefused},
        {"key block write crossing the end, 126 keys", 0x0000, Request(8, 2, 3 * 378 - 1, two),
         kStatusRefused},
        {"key block read past three blocks, 126 keys", 0x0000, Request(7, 56, 3 * 378),
         kStatusRefused},
        {"default block read past its end", 0x5000, Request(15, 56, 512), kStatusRefused},
        {"default block read past its end, 126 keys", 0x0000, Request(15, 56, 378), kStatusRefused},
        {"macro write past the capacity", 0x5000, Request(10, 2, 64 * 128 - 1, two),
         kStatusRefused},
        {"colour write past three profiles", 0x5000, Request(17, 2, 1535, two), kStatusRefused},
        {"colour read past three profiles", 0x5000, Request(16, 3, 1536), kStatusRefused},
        {"status write with profile 3", 0x5000,
         Request(4, 44, 0,
                 [] {
                     // Profiles are numbered 0 to 2, so 3 at offset 10 is the first value refused.
                     std::vector<std::uint8_t> b(44);
                     b[10] = 3;
                     return b;
                 }()),
         kStatusRefused},
        {"status write crossing the end", 0x5000, Request(4, 2, 43, two), kStatusRefused},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareConfig config;
        config.product_id = c.product;
        // A new keyboard for each case keeps one request from affecting the next.
        Firmware firmware(config);
        const auto before = Copy(firmware.Memory(MemoryArea::kKeyBlocks));
        const Report reply = Answer(firmware, c.request);
        EXPECT_EQ(reply[ReportField::kStatus], c.status);
        // A refusal still names the command it answers, which lets a host match the two.
        EXPECT_EQ(reply[ReportField::kCommand], c.request[ReportField::kCommand]);
        EXPECT_EQ(Copy(firmware.Memory(MemoryArea::kKeyBlocks)), before);
        // Guards the status write cases: a refused write must not switch the profile.
        EXPECT_EQ(firmware.ActiveProfile(), 0);
    }
}

TEST(SimFirmware, BatchAndSimpleCommandsAreAcceptedWithoutEffect) {
    for (std::uint8_t command : {1, 2, 11, 12, 13, 14}) {
        SCOPED_TRACE(int{command});
        Firmware firmware{FirmwareConfig{}};
        // Never receives a request, so it shows what each area holds when nothing has happened.
        // Both keyboards are built from the same default configuration.
        Firmware untouched{FirmwareConfig{}};
        const Report reply = Answer(firmware, Request(command, 0, 0));
        EXPECT_EQ(reply[ReportField::kStatus], kStatusAccepted);
        for (MemoryArea area : {MemoryArea::kStatus, MemoryArea::kLighting, MemoryArea::kKeyBlocks,
                                MemoryArea::kMacro, MemoryArea::kKeyColors}) {
            EXPECT_EQ(Copy(firmware.Memory(area)), Copy(untouched.Memory(area)));
        }
    }
}

TEST(SimFirmware, SettingsReadAlwaysReturns56BytesAndZerosPastTheEnd) {
    Firmware firmware{FirmwareConfig{}};
    const auto lighting = Copy(firmware.Memory(MemoryArea::kLighting));

    // Only one byte is asked for, yet 56 come back: the 42 bytes of the first record and 14 of the
    // second.
    const Report one = Answer(firmware, Request(5, 1, 0));
    EXPECT_EQ(Payload(one, 56), std::vector(lighting.begin(), lighting.begin() + 56));

    // The third record starts at 84: 42 bytes of it, then zeros.
    const Report last = Answer(firmware, Request(5, 56, 84));
    std::vector<std::uint8_t> expected(lighting.begin() + 84, lighting.end());
    // The area ends at 126, so 42 bytes are left from 84 on and 14 zeros fill the payload.
    expected.resize(56, 0);
    EXPECT_EQ(Payload(last, 56), expected);
}

TEST(SimFirmware, OtherReadsCopyOnlyTheirLength) {
    Firmware firmware{FirmwareConfig{}};
    const Report reply = Answer(firmware, Request(15, 5, 0));
    const auto block = firmware.Memory(MemoryArea::kDefaultKeyBlock);
    EXPECT_EQ(Payload(reply, 5), std::vector(block.begin(), block.begin() + 5));
    // Unlike a settings read, this one leaves everything after the five requested bytes zero.
    EXPECT_TRUE(std::all_of(reply.begin() + ReportField::kPayload + 5, reply.end(),
                            [](auto b) { return b == 0; }));
}

// Writes and reads a whole area in 56-byte chunks, the way a host moves key blocks and images.
std::vector<std::uint8_t> ChunkedRead(Firmware& firmware, std::uint8_t command, std::uint16_t base,
                                      std::size_t total) {
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < total; at += 56) {
        // The last chunk may be shorter: 512 bytes are nine chunks of 56 and one of 8. The cap of
        // 56 also keeps the count within the single length byte.
        const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(56, total - at));
        const Report reply =
            Answer(firmware, Request(command, n, static_cast<std::uint16_t>(base + at)));
        // A refused chunk fails the test here, but the loop goes on, so the result still has
        // `total` bytes and the caller's comparison stays meaningful.
        EXPECT_EQ(reply[ReportField::kStatus], kStatusAccepted);
        const auto part = Payload(reply, n);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Sends the data in address order and returns how many requests that took. Addresses are cut to 16
// bits, so base plus size must stay within 65536.
std::size_t ChunkedWrite(Firmware& firmware, std::uint8_t command, std::uint16_t base,
                         const std::vector<std::uint8_t>& data) {
    std::size_t exchanges = 0;
    for (std::size_t at = 0; at < data.size(); at += 56) {
        const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(56, data.size() - at));
        // Only this chunk's bytes are copied, so the payload is exactly as long as the length byte
        // says.
        const std::vector<std::uint8_t> chunk(data.begin() + static_cast<std::ptrdiff_t>(at),
                                              data.begin() + static_cast<std::ptrdiff_t>(at + n));
        const Report reply =
            Answer(firmware, Request(command, n, static_cast<std::uint16_t>(base + at), chunk));
        EXPECT_EQ(reply[ReportField::kStatus], kStatusAccepted);
        ++exchanges;
    }
    return exchanges;
}

TEST(SimFirmware, KeyBlockOfTheLastProfileRoundTripsInBothVariants) {
    struct Case {
        std::uint16_t product;
        std::size_t length;
        std::size_t exchanges;
    };
    // 512 bytes take nine full chunks and one of 8, so 10 exchanges; 378 take six full chunks and
    // one of 42, so 7.
    for (const Case c : {Case{0x5000, 512, 10}, Case{0x0000, 378, 7}}) {
        SCOPED_TRACE(c.length);
        FirmwareConfig config;
        config.product_id = c.product;
        Firmware firmware(config);
        std::vector<std::uint8_t> block(c.length);
        // The pattern repeats only after 256 bytes, and neighbouring chunks differ by 56 * 7 =
        // 392, which is 136 in a byte. A chunk stored at the wrong place would therefore show.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // Blocks follow each other without padding, so the third starts at 1024 or at 756
        // depending on the variant.
        const auto base = static_cast<std::uint16_t>(2 * c.length);
        EXPECT_EQ(ChunkedWrite(firmware, 8, base, block), c.exchanges);
        EXPECT_EQ(ChunkedRead(firmware, 7, base, c.length), block);
        // Profiles 1 and 2 still hold the default block.
        const auto defaults = Copy(firmware.Memory(MemoryArea::kDefaultKeyBlock));
        EXPECT_EQ(Copy(firmware.ProfileMemory(MemoryArea::kKeyBlocks, 0)), defaults);
        EXPECT_EQ(Copy(firmware.ProfileMemory(MemoryArea::kKeyBlocks, 1)), defaults);
        // The default block has a read command of its own, 15, and must be untouched by writes
        // through command 8.
        EXPECT_EQ(ChunkedRead(firmware, 15, 0, c.length), defaults);
    }
}

TEST(SimFirmware, MacroImageFillsExactlyTheCapacity) {
    FirmwareConfig config;
    config.macro_capacity_units = 2;  // 256 bytes
    Firmware firmware(config);
    std::vector<std::uint8_t> image(256);
    // AA 55 is the header a written macro image begins with; the other bytes count upwards so that
    // a misplaced chunk would be seen.
    image[0] = 0xAA;
    image[1] = 0x55;
    for (std::size_t i = 2; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i);
    ChunkedWrite(firmware, 10, 0, image);
    EXPECT_EQ(Copy(firmware.Memory(MemoryArea::kMacro)), image);
    EXPECT_EQ(ChunkedRead(firmware, 9, 0, 256), image);
    const std::vector<std::uint8_t> one = {1};
    // Offset 256 is the first byte past the two units, so even a single byte is refused.
    EXPECT_EQ(Answer(firmware, Request(10, 1, 256, one))[ReportField::kStatus], kStatusRefused);
}

TEST(SimFirmware, KeyColoursAreAddressedByProfileAndPosition) {
    Firmware firmware{FirmwareConfig{}};
    const std::vector<std::uint8_t> blue = {0, 0, 255};
    // Each profile has 512 bytes and each key 3, so position 64 of profile 1 lies at 512 + 192 =
    // 704.
    const std::uint16_t address = 1 * 512 + 64 * 3;
    EXPECT_EQ(Answer(firmware, Request(17, 3, address, blue))[ReportField::kStatus],
              kStatusAccepted);
    const auto profile1 = firmware.ProfileMemory(MemoryArea::kKeyColors, 1);
    EXPECT_EQ(std::vector(profile1.begin() + 64 * 3, profile1.begin() + 64 * 3 + 3), blue);
    EXPECT_EQ(Payload(Answer(firmware, Request(16, 3, address)), 3), blue);
    // The last report of a full table send (positions 126 to 143) fits in the profile.
    const std::vector<std::uint8_t> row(54, 9);
    // Position 126 of the last profile is at 1024 + 378 = 1402. The 18 colours take 54 bytes and
    // end at 1456, below the area's end at 1536.
    EXPECT_EQ(Answer(firmware, Request(17, 54, 2 * 512 + 126 * 3, row))[ReportField::kStatus],
              kStatusAccepted);
}

TEST(SimFirmware, StatusWriteChangesOnlyTheActiveProfile) {
    FirmwareConfig config;
    config.firmware_version = 0x0110;
    config.macro_capacity_units = 64;
    Firmware firmware(config);
    const auto before = Copy(firmware.Memory(MemoryArea::kStatus));
    // Filled with a value that differs from what the block holds, so any other field taken over
    // from the write would show. Offset 10 needs a valid profile, or the whole write would be
    // refused.
    std::vector<std::uint8_t> block(44, 0x77);
    block[10] = 2;
    EXPECT_EQ(Answer(firmware, Request(4, 44, 0, block))[ReportField::kStatus], kStatusAccepted);
    // The write is accepted although it covers the version, capacity and modes, but those bytes
    // keep their old values.
    auto expected = before;
    expected[10] = 2;
    EXPECT_EQ(Copy(firmware.Memory(MemoryArea::kStatus)), expected);
    EXPECT_EQ(firmware.ActiveProfile(), 2);
}

TEST(SimFirmware, BootModeRequestLeavesWithoutReply) {
    Firmware firmware{FirmwareConfig{}};
    // Built by hand because MakeCommandReport would fill in a checksum. The boot request has its
    // checksum bytes at zero; the same command and length with a valid checksum is merely refused
    // as unknown.
    Report boot{};
    boot[0] = 4;
    boot[3] = 0xEE;
    boot[4] = 0xEE;
    const Outcome outcome = firmware.HandleRequest(boot);
    EXPECT_FALSE(outcome.reply.has_value());
    EXPECT_EQ(outcome.effect, Effect::kBootMode);

    // Any other byte set makes it an ordinary request with a wrong checksum.
    boot[63] = 1;
    // The bytes now add up to 0xEE + 0xEE + 1 while the checksum field still says 0.
    const Outcome other = firmware.HandleRequest(boot);
    EXPECT_EQ(other.effect, Effect::kNone);
    ASSERT_TRUE(other.reply.has_value());
    EXPECT_EQ((*other.reply)[ReportField::kStatus], kStatusBadChecksum);
}

TEST(SimFirmware, LatencyDelaysEveryReply) {
    FirmwareConfig config;
    config.latency = milliseconds(7);
    Firmware firmware(config);
    EXPECT_EQ(firmware.HandleRequest(Request(1, 0, 0)).delay, milliseconds(7));
    // A change applies from the next request on, without building the keyboard anew.
    firmware.SetLatency(milliseconds(0));
    EXPECT_EQ(firmware.HandleRequest(Request(1, 0, 0)).delay, milliseconds(0));
}

TEST(SimFirmwareFaults, NoReplyLosesRepliesButAppliesTheRequests) {
    Firmware firmware{FirmwareConfig{}};
    firmware.DropReplies(2);
    const std::vector<std::uint8_t> mode = {9};
    // The two writes go to the first bytes of two different records, so the checks below show that
    // each was carried out and not just one of them.
    EXPECT_FALSE(firmware.HandleRequest(Request(6, 1, 0, mode)).reply);
    EXPECT_FALSE(firmware.HandleRequest(Request(6, 1, 42, mode)).reply);
    EXPECT_TRUE(firmware.HandleRequest(Request(1, 0, 0)).reply);
    EXPECT_EQ(firmware.Memory(MemoryArea::kLighting)[0], 9);
    EXPECT_EQ(firmware.Memory(MemoryArea::kLighting)[42], 9);
}

TEST(SimFirmwareFaults, LateDelaysOnlyTheNextReplyThatIsSent) {
    Firmware firmware{FirmwareConfig{}};
    firmware.DropReplies(1);
    firmware.DelayNextReply(milliseconds(500));
    // The lost reply uses up the drop but not the delay, which stays armed for the next request.
    EXPECT_FALSE(firmware.HandleRequest(Request(1, 0, 0)).reply);
    // The delay is added to the latency: 500 + 1. The request after it is back to 1.
    EXPECT_EQ(firmware.HandleRequest(Request(1, 0, 0)).delay, milliseconds(501));
    EXPECT_EQ(firmware.HandleRequest(Request(1, 0, 0)).delay, milliseconds(1));
}

TEST(SimFirmwareFaults, RefusalHitsTheCountedRequestAndIsNotApplied) {
    for (std::uint8_t status : {kStatusRefused, kStatusBadChecksum}) {
        SCOPED_TRACE(int{status});
        Firmware firmware{FirmwareConfig{}};
        // The count starts at the next request, so the second of the three below is hit. Each
        // writes its own offset, which shows afterwards which ones were applied.
        firmware.RefuseRequest(2, status);
        const std::vector<std::uint8_t> value = {0x11};
        EXPECT_EQ(Answer(firmware, Request(6, 1, 1, value))[ReportField::kStatus], kStatusAccepted);
        const std::vector<std::uint8_t> other = {0x22};
        const Report refused = Answer(firmware, Request(6, 1, 2, other));
        EXPECT_EQ(refused[ReportField::kStatus], status);
        EXPECT_EQ(refused[ReportField::kCommand], 6);
        EXPECT_EQ(Answer(firmware, Request(6, 1, 3, other))[ReportField::kStatus], kStatusAccepted);
        const auto lighting = firmware.Memory(MemoryArea::kLighting);
        EXPECT_EQ(lighting[1], 0x11);
        // The factory value at this offset is 2, so 0x22 could only have come from the refused
        // write.
        EXPECT_NE(lighting[2], 0x22);
        EXPECT_EQ(lighting[3], 0x22);
    }
}

TEST(SimFirmwareFaults, UnplugReplacesTheCountedRequest) {
    Firmware firmware{FirmwareConfig{}};
    // The keyboard is gone before it handles the request, so unlike a lost reply this fault leaves
    // the write undone.
    firmware.UnplugAtRequest(1);
    const std::vector<std::uint8_t> value = {0x33};
    const Outcome outcome = firmware.HandleRequest(Request(6, 1, 0, value));
    EXPECT_EQ(outcome.effect, Effect::kUnplug);
    EXPECT_FALSE(outcome.reply);
    EXPECT_NE(firmware.Memory(MemoryArea::kLighting)[0], 0x33);
    // The fault fires once and later requests are handled as usual.
    EXPECT_EQ(firmware.HandleRequest(Request(1, 0, 0)).effect, Effect::kNone);
}

TEST(SimFirmwareFaults, OtherAnswersWithThePreviousReply) {
    Firmware firmware{FirmwareConfig{}};
    // The previous reply is remembered even though it was sent before the fault was armed.
    const Report status = Answer(firmware, Request(3, 44, 0));
    firmware.AnswerWithStaleReply(1);
    const std::vector<std::uint8_t> value = {0x44};
    // The whole report is compared, so the host gets the header of command 3 in answer to command
    // 6.
    EXPECT_EQ(Answer(firmware, Request(6, 1, 0, value)), status);
    EXPECT_EQ(firmware.Memory(MemoryArea::kLighting)[0], 0x44);  // applied all the same
    // The count of 1 is used up, and replies match their requests again.
    EXPECT_EQ(Answer(firmware, Request(1, 0, 0))[ReportField::kCommand], 1);
}

TEST(SimFirmwareFaults, ClearDisarmsEverything) {
    Firmware firmware{FirmwareConfig{}};
    firmware.DropReplies(3);
    firmware.DelayNextReply(milliseconds(100));
    firmware.RefuseRequest(1, kStatusRefused);
    firmware.UnplugAtRequest(2);
    firmware.ClearFaults();
    // Three requests reach every fault armed above: the drops would cover all three, the refusal
    // the first and the unplugging the second.
    for (int i = 0; i < 3; ++i) {
        const Outcome outcome = firmware.HandleRequest(Request(1, 0, 0));
        ASSERT_TRUE(outcome.reply);
        EXPECT_EQ((*outcome.reply)[ReportField::kStatus], kStatusAccepted);
        EXPECT_EQ(outcome.delay, milliseconds(1));
        EXPECT_EQ(outcome.effect, Effect::kNone);
    }
}

TEST(SimFirmware, FactoryContent) {
    Firmware firmware{FirmwareConfig{}};
    const auto lighting = firmware.Memory(MemoryArea::kLighting);
    // The record of profile 0 starts with its mode, 1. The records of the other two start at 42
    // and 84 with modes 5 and 20, so the profiles can be told apart.
    const std::vector<std::uint8_t> wave = {1, 4, 2, 0, 255, 255, 255, 255};
    EXPECT_EQ(std::vector(lighting.begin(), lighting.begin() + 8), wave);
    EXPECT_EQ(lighting[15], 0);  // report rate level
    EXPECT_EQ(lighting[42], 5);
    EXPECT_EQ(lighting[84], 20);
    // The macro image is empty: no AA 55 header until a host writes one.
    const auto macro = firmware.Memory(MemoryArea::kMacro);
    EXPECT_EQ(macro.size(), 64u * 128u);
    EXPECT_TRUE(std::all_of(macro.begin(), macro.end(), [](auto b) { return b == 0; }));
    // Every key position is lit in every profile.
    for (unsigned p = 0; p < Firmware::kProfiles; ++p) {
        const auto colors = firmware.ProfileMemory(MemoryArea::kKeyColors, p);
        ASSERT_EQ(colors.size(), 512u);
        // 128 positions use 384 of the 512 bytes; the rest of each profile's part is not checked
        // here.
        for (unsigned pos = 0; pos < 128; ++pos) {
            // The three bytes are added as int, so bright colours cannot wrap round to zero.
            EXPECT_GT(colors[pos * 3] + colors[pos * 3 + 1] + colors[pos * 3 + 2], 0)
                << "profile " << p << " position " << pos;
        }
    }
}

TEST(SimFirmware, ResetRestoresFactoryContentButKeepsTheFirmwareVersion) {
    Firmware firmware{FirmwareConfig{}};
    Firmware factory{FirmwareConfig{}};
    const std::vector<std::uint8_t> junk(56, 0x5A);
    Answer(firmware, Request(6, 42, 0, junk));
    // Address 512 is the second profile's block, so the reset has to cover more than the active
    // profile, which is 0 at this point.
    Answer(firmware, Request(8, 56, 512, junk));
    Answer(firmware, Request(10, 56, 0, junk));
    Answer(firmware, Request(17, 56, 0, junk));
    firmware.SetActiveProfile(2);
    firmware.SetFirmwareVersion(0x0200);
    firmware.ResetToFactory();
    // The status block is left out because it holds the firmware version, which a reset keeps and
    // which now differs from the factory keyboard's.
    for (MemoryArea area : {MemoryArea::kLighting, MemoryArea::kKeyBlocks, MemoryArea::kMacro,
                            MemoryArea::kKeyColors}) {
        EXPECT_EQ(Copy(firmware.Memory(area)), Copy(factory.Memory(area))) << MemoryAreaName(area);
    }
    EXPECT_EQ(firmware.ActiveProfile(), 0);
    EXPECT_EQ(firmware.FirmwareVersion(), 0x0200);
}

TEST(SimFirmware, RejectsConfigurationsNoKeyboardHas) {
    // Starts from the valid default configuration and changes a single field, so each exception
    // below has one possible cause.
    auto make = [](auto change) {
        FirmwareConfig config;
        change(config);
        return config;
    };
    EXPECT_THROW(Firmware(make([](FirmwareConfig& c) { c.product_id = 0x1234; })),
                 std::invalid_argument);
    EXPECT_THROW(Firmware(make([](FirmwareConfig& c) { c.active_profile = 3; })),
                 std::invalid_argument);
    // The modes run from offset 12 to 43 of the status block, which gives room for 32; 33 is the
    // first count that does not fit.
    EXPECT_THROW(Firmware(make([](FirmwareConfig& c) { c.modes.assign(33, 1); })),
                 std::invalid_argument);
    EXPECT_THROW(Firmware(make([](FirmwareConfig& c) { c.modes = {0xFE}; })),
                 std::invalid_argument);
}

}  // namespace
}  // namespace tarnix_sim
