// What the desktop tests share, whichever window system they drive: the places of the skinned
// windows' controls, child processes with time limits, and the simulator's images read back.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnix::testing {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The rectangles of a layout file's "BUTTONINFO" section.
std::map<std::string, Rect> LayoutRects(const std::string& file);

// Runs a shell command with a time limit of 20 s; its standard output, or nothing when it failed.
std::optional<std::string> Shell(const std::string& command);

bool OnPath(const std::string& program);

// Starts `words` with its output thrown away; `keepFd` stays open in the child.
pid_t Spawn(const std::vector<std::string>& words, int keepFd = -1);

// Kills and reaps a process that Spawn started.
void Stop(pid_t pid);

// Sets the environment a program started from this test inherits: its runtime, settings and
// data folders under `home`, and the simulator's folders as its sysfs and /dev.
void SetProgramEnvironment(const std::string& home, const std::string& sysfs,
                           const std::string& dev);

// The 3-byte entry at key position `position` of a key block; empty when the block is shorter.
std::vector<std::uint8_t> KeyEntry(const std::vector<std::uint8_t>& keyBlock, std::size_t position);

// One step of a macro as the keyboard's macro image carries it.
struct ImageAction {
    unsigned delayMs = 0;  // to a multiple of 10 ms, as the image keeps it
    bool press = false;
    std::uint8_t value = 0;  // the keyboard usage of the key
};

// The actions of the macro image's first macro; nothing when the image is not well formed.
std::optional<std::vector<ImageAction>> FirstMacroActions(const std::vector<std::uint8_t>& image);

// True once the keyboard received a key block write and the end of that write's batch.
bool KeyMapsWritten(const std::vector<std::string>& requests);

}  // namespace tarnix::testing
