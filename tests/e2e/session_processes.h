// Processes that say when they serve: a virtual X server and a private D-Bus session bus, each
// started on its own and asked to write a line once it is ready, with every wait bounded.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop_helpers.h"

namespace tarnix::testing {

// A child that writes one line to a pipe once it serves: Xvfb its display number, dbus-daemon
// its address. `fdPlaceholder` in its words stands for the pipe's descriptor. The process and
// the line, or nothing when it said nothing within 10 s.
struct AnnouncedProcess {
    pid_t pid = -1;
    std::string line;
};
std::optional<AnnouncedProcess> SpawnAnnounced(const std::vector<std::string>& words,
                                               const std::string& fdPlaceholder);

}  // namespace tarnix::testing
