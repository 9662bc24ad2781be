/*
 * Turns the command-line words into a StartOptions value in one pass from left to right. Kill and
 * start are matched without regard to letter case, the other options exactly. Only a bad or absent
 * number after "--command" makes the parse fail; unknown words are skipped without an error.
 */
#include "platform/start_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnix {

namespace {

bool SameWord(std::string_view word, std::string_view expected) {
    // The sizes are compared first because std::equal reads as many characters from `expected` as
    // `word` has. Only `word` is lowered, so `expected` must be given in lower case.
    return word.size() == expected.size() &&
           std::equal(word.begin(), word.end(), expected.begin(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char above 0x7F can have.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::optional<std::uint16_t> CommandNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be digits: "12x" leaves `end` at the x and is refused, as is 65536.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<StartOptions> ParseStartOptions(std::span<const std::string_view> words,
                                              std::string& error) {
    StartOptions options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (SameWord(word, "/kill") || SameWord(word, "--kill")) {
            options.kill = true;
        } else if (SameWord(word, "/start") || SameWord(word, "--start")) {
            options.start = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (word == "--command") {
            // Takes the next word as the number and steps over it, so "--command /kill" is an
            // error and not a kill. A repeated "--command" replaces the earlier number.
            options.command = i + 1 < words.size() ? CommandNumber(words[++i]) : std::nullopt;
            if (!options.command) {
                error = "--command needs a number from 0 to 65535";
                return std::nullopt;
            }
        }
        // Anything else is someone else's: a desktop session restore ("-session ID"), Qt's own
        // options ("-platform", "-style", ...) which Qt reads, or a word we do not know.
    }
    return options;
}

std::string StartUsage() {
    return "usage: tarnix [/Start] [/Kill] [--command N] [--help] [--version]\n"
           "Configures a Tarnix keyboard; lives in the notification area.\n"
           "  /Start, --start   start quietly: the window stays hidden when the keyboard is found\n"
           "  /Kill, --kill     end the running instance\n"
           "  --command N       hand command N to the running instance (32780: firmware update)\n"
           "Starting the program again opens the window of the running instance. Other\n"
           "arguments (Qt's own, such as -platform or -style, or a desktop session's -session)\n"
           "are left to Qt and the desktop.\n";
}

}  // namespace tarnix
