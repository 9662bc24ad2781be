/*
 * Prints the active profile, after switching to another if a number was given. People count
 * profiles from 1 and the link from 0, so the number is shifted both ways.
 */
#include <charconv>
#include <cstdio>

#include "cli/commands.h"
#include "model/key_words.h"

namespace tarnix {

int ProfileCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl profile [1|2|3]\n";
    if (arguments.size() > 1) return UsageError("profile takes at most one number", kUsage);
    // 0 stands for no switch wanted.
    int wanted = 0;
    if (arguments.size() == 1) {
        const std::optional<int> number = NumberIn(arguments[0], 1, 3);
        if (!number) {
            return UsageError("'" + std::string(arguments[0]) + "' is not a profile: use 1, 2 or 3",
                              kUsage);
        }
        wanted = *number;
    }
    if (const int failed = environment.Connect(wanted != 0)) return failed;
    DeviceLink& link = environment.link;
    // The result is judged by reading the profile back: for 3, the link is given 2, must return 2,
    // and 3 is printed.
    if (wanted != 0) link.DevSetActiveProfile(wanted - 1);
    const int active = link.DevGetActiveProfile();
    if (active < 0 || (wanted != 0 && active != wanted - 1)) {
        std::fprintf(stderr, "tarnixctl: the keyboard did not %s its active profile\n",
                     wanted ? "change" : "report");
        return kExitFailed;
    }
    std::printf("%d\n", active + 1);
    return kExitOk;
}

}  // namespace tarnix
