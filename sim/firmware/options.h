// The simulator's command line:
//   tarnix-sim DIR [--product 0x5000|0] [--firmware N] [--profile P]
//                  [--macro-capacity-units N] [--modes LIST] [--latency-ms N]
//                  [--reply-echo full|command|none] [--state FILE] [--unplugged] [--uhid]
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "firmware.h"

namespace tarnix_sim {

struct Options {
    std::string dir;
    FirmwareConfig firmware;
    bool profile_given = false;  // --profile wins over the profile of a loaded state file
    std::string state_file;      // empty: the keyboard forgets everything at exit
    bool start_unplugged = false;
    bool uhid = false;  // serve through the kernel's /dev/uhid instead of FUSE under DIR
};

// Parses the arguments after the program name; none with `error` set on a mistake.
std::optional<Options> ParseOptions(std::span<const std::string_view> args, std::string& error);

std::string Usage();

}  // namespace tarnix_sim
