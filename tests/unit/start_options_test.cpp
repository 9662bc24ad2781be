/*
 * Checks how the program's command line words become options. Known switches are recognised in
 * slash or double-dash form, unknown words are passed over, and a bad command number makes the
 * whole parse fail with a message.
 */
#include "platform/start_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnix {
namespace {

// Lets the tests write the words as a braced list. The views point at string literals, which
// outlive the call.
std::optional<StartOptions> Parse(std::vector<std::string_view> words, std::string& error) {
    return ParseStartOptions(words, error);
}

TEST(StartOptions, SwitchesInAnyCaseAndTheirLongForms) {
    std::string error;
    for (const auto& words : {std::vector<std::string_view>{"/Kill", "/Start"},
                              std::vector<std::string_view>{"/KILL", "/start"},
                              std::vector<std::string_view>{"--kill", "--Start"}}) {
        const auto options = Parse(words, error);
        ASSERT_TRUE(options) << error;
        EXPECT_TRUE(options->kill);
        EXPECT_TRUE(options->start);
        // The command is optional, so its absence is distinct from command 0.
        EXPECT_FALSE(options->command);
    }
    const auto command = Parse({"--command", "32780"}, error);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->command, 32780);
    EXPECT_FALSE(command->kill);
}

// An unknown word is no mistake, and neither is the value after it, such as the long session id.
TEST(StartOptions, OtherWordsAreLeftToQtAndTheDesktop) {
    std::string error;
    const auto options = Parse({"-session", "10fe3a1c2b000170880042100000043210000", "-platform",
                                "offscreen", "-style", "Fusion", "/Open", "/Start"},
                               error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->start) << "our switch among the others still counts";
    EXPECT_FALSE(options->kill);
    EXPECT_FALSE(options->help);
    EXPECT_FALSE(options->version);
    EXPECT_FALSE(options->command);
}

TEST(StartOptions, ACommandWithoutItsNumberIsAMistake) {
    struct Case {
        std::vector<std::string_view> words;
        const char* error;
    };
    // The three ways to fail are no number, one above 65535 and one with trailing text; 12x is not
    // read as 12.
    for (const Case& c : {Case{{"--command"}, "--command needs a number from 0 to 65535"},
                          Case{{"--command", "70000"}, "--command needs a number from 0 to 65535"},
                          Case{{"--command", "12x"}, "--command needs a number from 0 to 65535"}}) {
        std::string error;
        EXPECT_FALSE(Parse(c.words, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace tarnix
