// The simulator's command line, which scripts and tests rely on.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "firmware/options.h"

namespace tarnix_sim {
namespace {

// The message is copied out whether or not parsing succeeded, so one call lets a test check both
// halves of a refusal: no options and a non-empty explanation. Tests that expect success leave the
// pointer null and never see the text.
std::optional<Options> Parse(std::vector<std::string_view> args, std::string* error = nullptr) {
    std::string message;
    auto options = ParseOptions(args, message);
    if (error != nullptr) *error = message;
    return options;
}

TEST(SimOptions, Defaults) {
    const auto options = Parse({"/tmp/sim"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->dir, "/tmp/sim");
    EXPECT_EQ(options->firmware.product_id, 0x5000);
    EXPECT_EQ(options->firmware.firmware_version, 0x0110);
    EXPECT_EQ(options->firmware.active_profile, 0);
    EXPECT_FALSE(options->profile_given);
    EXPECT_EQ(options->firmware.macro_capacity_units, 64);
    EXPECT_EQ(options->firmware.modes, DefaultModes());
    EXPECT_EQ(options->firmware.latency, std::chrono::milliseconds(1));
    EXPECT_EQ(options->firmware.reply_echo, ReplyEcho::kFull);
    EXPECT_TRUE(options->state_file.empty());
    EXPECT_FALSE(options->start_unplugged);
    EXPECT_FALSE(options->uhid);
}

TEST(SimOptions, EveryOption) {
    // Covers both spellings of a value, "--product 0" and "--profile=2", and both number bases:
    // 0x11 in the mode list comes back as 17, after 1 and 20 in the order given. The directory
    // stands last here, so options may come before it.
    const auto options =
        Parse({"--product", "0", "--firmware", "0x0105", "--profile=2", "--macro-capacity-units",
               "255", "--modes", "1,20,0x11", "--latency-ms", "0", "--reply-echo", "command",
               "--state", "/tmp/s.state", "--unplugged", "--uhid", "dir"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->dir, "dir");
    EXPECT_EQ(options->firmware.product_id, 0);
    EXPECT_EQ(options->firmware.firmware_version, 0x0105);
    EXPECT_EQ(options->firmware.active_profile, 2);
    EXPECT_TRUE(options->profile_given);
    // 255 is the largest capacity accepted; the table of mistakes below refuses 256.
    EXPECT_EQ(options->firmware.macro_capacity_units, 255);
    EXPECT_EQ(options->firmware.modes, (std::vector<std::uint8_t>{1, 20, 0x11}));
    EXPECT_EQ(options->firmware.latency, std::chrono::milliseconds(0));
    EXPECT_EQ(options->firmware.reply_echo, ReplyEcho::kCommand);
    EXPECT_EQ(options->state_file, "/tmp/s.state");
    EXPECT_TRUE(options->start_unplugged);
    EXPECT_TRUE(options->uhid);
}

TEST(SimOptions, MistakesAreExplained) {
    // Each row holds a single mistake, often one step past a value that works: profile 3 where 2
    // is accepted, 65536 where 16 bits end at 65535, a list of 33 modes. "--state=" shows that an
    // empty value counts as a mistake too.
    const std::vector<std::vector<std::string_view>> cases = {
        {},
        {"a", "b"},
        {"dir", "--product", "0x1234"},
        {"dir", "--product"},
        {"dir", "--firmware", "65536"},
        {"dir", "--profile", "3"},
        {"dir", "--macro-capacity-units", "256"},
        {"dir", "--modes", "1,,2"},
        {"dir", "--modes", "0"},
        {"dir", "--modes", "254"},
        {"dir", "--modes",
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,"
         "33"},
        {"dir", "--latency-ms", "fast"},
        {"dir", "--latency-ms", "-1"},
        {"dir", "--reply-echo", "partial"},
        {"dir", "--reply-echo"},
        {"dir", "--state="},
        {"dir", "--colour", "red"},
    };
    for (const auto& args : cases) {
        std::string error;
        // The first row has no arguments, and back() on an empty vector is undefined, hence the
        // check before naming the failing row by its last argument.
        EXPECT_FALSE(Parse(args, &error)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace tarnix_sim
