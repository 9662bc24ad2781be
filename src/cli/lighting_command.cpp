/*
 * Shows or changes the lighting record of one profile. The words become a LightingOptions, and its
 * Any() decides both what Connect is told and whether the record is printed or edited. The record
 * is read from the keyboard in either case, since a change is planned against the present values.
 * ColourOf, which reads a colour word, also serves the colours command.
 */
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/commands.h"
#include "lighting/lighting_change.h"
#include "lighting/lighting_record.h"
#include "model/key_words.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage =
    "usage: tarnixctl lighting [--profile 1-3] [--mode M] [--brightness 0-5] [--speed 0-5]\n"
    "                          [--direction 0|255] [--color RRGGBB] [--multicolor on|off]\n"
    "                          [--report-rate 0-3] [--json]\n";

// The options: which profile, the edit, and how to print.
struct LightingOptions {
    // As typed, 1 to 3; empty means the active profile.
    std::optional<int> profile;
    // A member left empty is a value the user did not ask to change.
    LightingChange change;
    bool json = false;
    // Tells an edit from a look. It tests whether a value was given and not what it is, so
    // "--brightness 0" counts as an edit. A new option that sets a member of `change` must be
    // added here, or using it alone would just print the record.
    bool Any() const {
        return change.mode || change.brightness || change.speed || change.direction ||
               change.reportRate || change.colour || change.multicolour;
    }
};

// Parses the options; an error message when a word is wrong.
std::optional<std::string> Parse(Arguments arguments, LightingOptions& options) {
    // Stores the number in `target` and returns nothing, or returns the message: "--speed 9" gives
    // "--speed takes 0 to 5, not '9'".
    const auto numberOption = [&](std::string_view option, std::optional<int>& target, int low,
                                  int high, std::string_view value) -> std::optional<std::string> {
        target = NumberIn(value, low, high);
        if (target) return std::nullopt;
        return std::string(option) + " takes " + std::to_string(low) + " to " +
               std::to_string(high) + ", not '" + std::string(value) + "'";
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        // The one option without a value, so it is handled before a following word is asked for.
        if (option == "--json") {
            options.json = true;
            continue;
        }
        // An unknown word at the end of the line also stops here, before its name is looked at,
        // which is why the message names both causes.
        if (i + 1 >= arguments.size())
            return "'" + std::string(option) + "' needs a value or is unknown";
        // The next word is the value whatever it looks like: "--mode --json" is refused with
        // '--json' as the wrong number.
        const std::string_view value = arguments[++i];
        LightingChange& change = options.change;
        std::optional<std::string> error;
        if (option == "--profile")
            error = numberOption(option, options.profile, 1, 3, value);
        else if (option == "--mode")
            error = numberOption(option, change.mode, 1, 255, value);
        else if (option == "--brightness")
            error = numberOption(option, change.brightness, 0, 5, value);
        else if (option == "--speed")
            error = numberOption(option, change.speed, 0, 5, value);
        else if (option == "--report-rate")
            error = numberOption(option, change.reportRate, 0, 3, value);
        else if (option == "--direction") {
            // Only the two ends are accepted, so this is a comparison of words and not a range for
            // NumberIn.
            if (value != "0" && value != "255")
                return "--direction takes 0 or 255, not '" + std::string(value) + "'";
            change.direction = value == "0" ? 0 : 255;
        } else if (option == "--color") {
            change.colour = ColourOf(value);
            if (!change.colour)
                return "--color takes six hexadecimal digits RRGGBB, not '" + std::string(value) +
                       "'";
        } else if (option == "--multicolor") {
            if (value != "on" && value != "off")
                return "--multicolor takes on or off, not '" + std::string(value) + "'";
            change.multicolour = value == "on";
        } else {
            return "unknown option '" + std::string(option) + "'";
        }
        // Set only by the numberOption branches; the others return their message directly.
        if (error) return error;
    }
    return std::nullopt;
}

// `profile` counts from 0 and is printed from 1. The JSON form also carries the colour choice,
// which the plain form leaves out.
void Print(const LightingRecord& record, int profile, const Language& language, bool json) {
    const int mode = record[LightingOffsets::kMode];
    // The name is looked up under the mode's number written as text, in the language in use.
    const std::string modeName =
        language.GetLangModeText(std::to_string(mode), language.GetLanguageIndex());
    char colour[8];
    // The same order of digits that --color takes, so the printed colour can be typed back in.
    std::snprintf(colour, sizeof colour, "%02X%02X%02X", record[5], record[6], record[7]);
    // Limited to 3, the highest rate the option accepts: a byte of 7 is shown as 3.
    const int reportRate = std::min<int>(record[LightingOffsets::kReportRate], 3);
    if (json) {
        const nlohmann::json document = {{"profile", profile + 1},
                                         {"mode", mode},
                                         {"modeName", modeName},
                                         {"brightness", record[LightingOffsets::kBrightness]},
                                         {"speed", record[LightingOffsets::kSpeed]},
                                         {"direction", record[LightingOffsets::kDirection]},
                                         {"multicolor", record[LightingOffsets::kMulticolour] != 0},
                                         {"color", colour},
                                         {"reportRate", reportRate},
                                         {"colorChoice", record[LightingOffsets::kColourChoice]}};
        std::printf("%s\n", document.dump(2).c_str());
        return;
    }
    std::printf(
        "Profile: %d\nMode: %d (%s)\nBrightness: %u\nSpeed: %u\nDirection: %u\nMulticolor: %s\n"
        "Color: %s\nReport rate: %d\n",
        profile + 1, mode, modeName.c_str(), record[LightingOffsets::kBrightness],
        record[LightingOffsets::kSpeed], record[LightingOffsets::kDirection],
        record[LightingOffsets::kMulticolour] != 0 ? "on" : "off", colour, reportRate);
}

// Turns a planning error into words. Both mode errors share one text, so a refused "--mode 200"
// reads "the keyboard offers no selectable mode 200".
std::string RefusalText(LightingChangeError error, const LightingChange& change) {
    switch (error) {
        case LightingChangeError::kModeNotOffered:
        case LightingChangeError::kModeWithoutControls:
            return "the keyboard offers no selectable mode " +
                   std::to_string(change.mode.value_or(0));
        case LightingChangeError::kNoSuchProfile:
            return "there is no such profile";
        // Leaves the switch for the general text below, which also covers a value outside the
        // enum.
        case LightingChangeError::kValueOutOfRange:
            break;
    }
    return "a value is out of range";
}

// Writes each changed value as the lighting view does: one batch per change.
int Apply(DeviceLink& link, int profile, const LightingRecord& record, const StatusBlock& status,
          const LightingChange& change) {
    // The whole edit is planned before the first write, so one refused value means that none of
    // the others are sent either.
    const LightingChangeResult result =
        PlanLightingChange(record, profile, change, OfferedModes(status));
    // A refusal counts as a wrong command line and prints the usage, unlike a failed write, which
    // returns kExitFailed.
    if (result.error) return UsageError(RefusalText(*result.error, change), kUsage);
    if (!SendLightingWrites(link, result.batches)) {
        std::fprintf(stderr, "tarnixctl: the keyboard did not take the lighting change\n");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

// Accepts exactly six hexadecimal digits in either case. from_chars takes no "0x" and no sign for
// an unsigned value, and the test of `end` refuses trailing characters such as the G in "12345G".
// Six digits are 24 bits, so an accepted value fits.
std::optional<std::array<std::uint8_t, 3>> ColourOf(std::string_view word) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (word.size() != 6 || error != std::errc{} || end != word.data() + word.size())
        return std::nullopt;
    // Each cast keeps the lowest eight bits: FF8000 gives 255, then FF80 cut to 80, which is 128,
    // then 0.
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(value >> 16),
                                       static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value)};
}

int LightingCommand(CliEnvironment& environment, Arguments arguments) {
    LightingOptions options;
    if (const std::optional<std::string> error = Parse(arguments, options))
        return UsageError(*error, kUsage);
    // True when something is to be changed; a nonzero result is the exit code.
    if (const int failed = environment.Connect(options.Any())) return failed;
    DeviceLink& link = environment.link;
    const int profile = options.profile ? *options.profile - 1 : link.DevGetActiveProfile();
    // A negative profile means the keyboard did not report one. The empty LightingRead then ends
    // in the same message as a failed read, and the index below is never negative.
    const LightingRead read = profile < 0 ? LightingRead{} : ReadLighting(link);
    if (!read.records) {
        std::fprintf(stderr, "tarnixctl: the keyboard did not answer\n");
        return kExitFailed;
    }
    const LightingRecord& record = (*read.records)[static_cast<std::size_t>(profile)];
    if (!options.Any()) {
        Print(record, profile, environment.language, options.json);
        return kExitOk;
    }
    return Apply(link, profile, record, *read.status, options.change);
}

}  // namespace tarnix
