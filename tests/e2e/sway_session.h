// A headless sway for one test: started as an unprivileged user (sway refuses root) in a private
// runtime folder, with a config of the test's own (one output of a fixed size, no bar, every
// window floating at its own size, XWayland on or off), and ended with everything it started.
// The test's own processes reach it through the absolute path of its Wayland socket, its X
// display and its IPC socket.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "desktop_helpers.h"

namespace tarnix::testing {

class SwaySession {
  public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;
    // Key repeat as the compositor tells its clients (sway's defaults, set so as not to depend
    // on them).
    static constexpr int kRepeatDelayMs = 600;
    static constexpr int kRepeatRate = 25;

    // Starts sway and waits (at most 15 s) until it runs its config's commands.
    explicit SwaySession(bool xwayland);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Empty when sway runs; else why it could not be started here.
    const std::string& Failure() const { return failure_; }

    // The first line of the config that sway refused (it then runs without it and shows a bar
    // that says so); nothing when it took the whole config.
    std::optional<std::string> ConfigError() const;

    const std::string& WaylandSocket() const { return waylandSocket_; }  // an absolute path
    // ":N"; empty without XWayland, or when its display could not be opened to this process's
    // user (xhost, from x11-xserver-utils, lets it in when sway runs as another user).
    const std::string& XDisplay() const { return xDisplay_; }

    // The rectangle of the window titled `title` on the output, once sway shows it (within
    // `seconds`); nothing when no such window shows.
    std::optional<Rect> WindowRect(const std::string& title, int seconds = 20) const;
    // True once no window titled `title` is left (within `seconds`).
    bool WindowGone(const std::string& title, int seconds = 10) const;

  private:
    std::optional<Rect> FindWindow(const std::string& title) const;
    void Start(bool xwayland);
    std::string Guest() const;
    bool WaitForEnvironment();
    std::string LogTail() const;
    void EndEverything();

    std::string folder_;  // the runtime folder: config, log, sockets
    uid_t user_ = 0;
    gid_t group_ = 0;
    pid_t leader_ = -1;  // sway (or runuser) in a process group of its own
    std::string failure_;
    std::string waylandSocket_;
    std::string xDisplay_;
    std::string ipcSocket_;
};

}  // namespace tarnix::testing
