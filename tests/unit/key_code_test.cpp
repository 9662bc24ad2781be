/*
 * Checks the mapping between key codes and table slots in both directions.
 */
#include "model/key_code.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

TEST(KeyCode, IndexOfEachRange) {
    // For example 285 is 0x11D: its low seven bits, 29, plus 128 give slot 157. Codes from 0x180
    // fall back to slot 0, and G-keys start at 256.
    const std::pair<KeyCode, int> cases[] = {
        {30, 30},           {0x7F, 0x7F},        {285, 157},   {0x100, 128},
        {0x17F, 255},       {0x180, 0},          {0x1FF, 127}, {512, 256},
        {GKeyCode(1), 256}, {GKeyCode(18), 273}, {529, 273},
    };
    for (const auto& [code, index] : cases)
        EXPECT_EQ(KeyIndexOf(code), index) << code;
}

TEST(KeyCode, EverySlotRoundTrips) {
    EXPECT_EQ(KeyCodeOfIndex(157), 285);
    for (int slot = 0; slot < kKeySlotCount; ++slot)
        EXPECT_EQ(KeyIndexOf(KeyCodeOfIndex(slot)), slot);
}

}  // namespace
}  // namespace tarnix
