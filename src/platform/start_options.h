// The program's command line: "/Kill" and "/Start" in any letter case (also "--kill" and
// "--start"), "--command N" to hand a command number to the running instance, "--help" and
// "--version". Every other word is left alone: it may be Qt's own option or a desktop session's.
// Pure: the words in, the options out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnix {

struct StartOptions {
    bool kill = false;   // tell a running instance to exit, then end
    bool start = false;  // start quietly: no window and no firmware check at the first connection
    bool help = false;
    bool version = false;
    std::optional<std::uint16_t> command;  // e.g. 32780: the firmware update dialog
};

// The options, or none with `error` when "--command" lacks its number.
std::optional<StartOptions> ParseStartOptions(std::span<const std::string_view> words,
                                              std::string& error);

std::string StartUsage();

}  // namespace tarnix
