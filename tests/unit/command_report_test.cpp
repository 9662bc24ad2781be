/*
 * Checks the bytes of a command request, the reading of a reply's status and the key block sizes
 * by product. A request carries its report number in byte 0, a 16-bit checksum in bytes 1 and 2,
 * then command, length, a 16-bit offset, a zero byte and the payload from byte 8.
 */
#include "device/command_report.h"

#include <gtest/gtest.h>

#include "device/device_state.h"

namespace tarnix {
namespace {

TEST(CommandReport, RequestLayoutAndChecksum) {
    const CommandReport beginBatch = BuildRequest(1, 0, 0);
    EXPECT_EQ(beginBatch[0], 4);
    EXPECT_EQ(beginBatch[1], 0x01);
    EXPECT_EQ(beginBatch[2], 0x00);

    const CommandReport readStatus = BuildRequest(3, 44, 0);
    // The length counts in the checksum even without a payload: 3 + 44 = 0x2F.
    EXPECT_EQ(readStatus[1], 0x2F);
    EXPECT_EQ(readStatus[2], 0x00);

    const std::uint8_t payload[3] = {0xFF, 0xFF, 0x10};
    const CommandReport write = BuildRequest(6, 3, 0x1234, payload);
    EXPECT_EQ(write[3], 6);
    EXPECT_EQ(write[4], 3);
    EXPECT_EQ(write[5], 0x34);
    EXPECT_EQ(write[6], 0x12);
    EXPECT_EQ(write[7], 0);
    EXPECT_EQ(write[8], 0xFF);
    EXPECT_EQ(write[10], 0x10);
    EXPECT_EQ(write[11], 0);
    // The bytes add up to 605 or 0x25D, so byte 1 holds 0x5D and byte 2 holds 0x02.
    const unsigned sum = 6 + 3 + 0x34 + 0x12 + 0xFF + 0xFF + 0x10;  // 0x264: carried into byte 2
    EXPECT_EQ(write[1], sum & 0xFF);
    EXPECT_EQ(write[2], sum >> 8);
}

TEST(CommandReport, OnlyStatusFFAndFERefuse) {
    const std::pair<std::uint8_t, DevResult> cases[] = {{0x00, kDevOk},
                                                        {0x01, kDevOk},
                                                        {0xFD, kDevOk},
                                                        {0xFE, kDevRefusedFE},
                                                        {0xFF, kDevRefusedFF}};
    for (const auto& [status, result] : cases) {
        CommandReport reply{};
        reply[7] = status;
        EXPECT_EQ(StatusOf(reply), result) << int{status};
    }
}

TEST(KeyboardVariant, ByProductId) {
    // The block takes 4 bytes per key here, 512 / 128, and 3 for product 0, 378 / 126.
    EXPECT_EQ(VariantOf(0x5000).keyCount, 128u);
    EXPECT_EQ(VariantOf(0x5000).keyBlockLength, 512u);
    EXPECT_EQ(VariantOf(0).keyCount, 126u);
    EXPECT_EQ(VariantOf(0).keyBlockLength, 378u);
}

}  // namespace
}  // namespace tarnix
