// The processes a desktop test starts around the program: a virtual X server and a private D-Bus
// session bus, each started on its own and asked to say when it is ready, with every wait bounded.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tarnix::testing {

// Whether `program` is an executable in a folder of PATH.
bool OnPath(const std::string& program);

// Starts `words` with its output thrown away; `keepFd` stays open in the child.
pid_t Spawn(const std::vector<std::string>& words, int keepFd = -1);

// Kills and reaps a child started by Spawn.
void Stop(pid_t pid);

// A shell command with a time limit of 20 s; its standard output, or nothing when it failed.
std::optional<std::string> Shell(const std::string& command);

// A child that writes one line to a pipe once it serves: Xvfb its display number, dbus-daemon
// its address. `fdPlaceholder` in its words stands for the pipe's descriptor. The process and
// the line, or nothing when it said nothing within 10 s.
struct AnnouncedProcess {
    pid_t pid = -1;
    std::string line;
};
std::optional<AnnouncedProcess> SpawnAnnounced(const std::vector<std::string>& words,
                                               const std::string& fdPlaceholder);

// A headless Wayland compositor (sway) with `folder` as its runtime folder: its process and the
// absolute path of its socket, or nothing when it did not serve within 10 s. sway refuses to run
// as root, so under root it runs as the user nobody, who is given the folder.
struct Compositor {
    pid_t pid = -1;
    std::string socket;
};
std::optional<Compositor> StartHeadlessSway(const std::string& folder);

}  // namespace tarnix::testing
