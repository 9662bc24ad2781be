// The test's hands under Wayland: tarnix-wl-input as a child process, a virtual pointer and a
// virtual keyboard with the standard keymap on the compositor's seat, driven line by line.
#pragma once

#include <sys/types.h>

#include <string>

namespace tarnix::testing {

class VirtualInput {
  public:
    // Connects to the compositor at `waylandSocket` with an output of `width` × `height`; waits
    // (at most 10 s) until the devices exist.
    VirtualInput(const std::string& tool, const std::string& waylandSocket, int width, int height);
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    // Empty when the devices exist; else what went wrong.
    const std::string& Failure() const { return failure_; }

    // One command of the tool ("move X Y", "click", "press CODE", "release CODE", "key CODE",
    // "sleep MS"); true once the compositor took it (within 15 s).
    bool Send(const std::string& command);
    // Moves to x, y and clicks there. The pointer arrives by way of the point beside it: XWayland
    // loses a click that comes with the very motion that enters a window.
    bool ClickAt(int x, int y) {
        return Send("move " + std::to_string(x - 1) + " " + std::to_string(y)) &&
               Send("move " + std::to_string(x) + " " + std::to_string(y)) && Send("click");
    }

  private:
    std::string ReadLine();

    pid_t pid_ = -1;
    int toTool_ = -1;
    int fromTool_ = -1;
    std::string failure_;
};

}  // namespace tarnix::testing
