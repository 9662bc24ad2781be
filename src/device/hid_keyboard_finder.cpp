#include "device/hid_keyboard_finder.h"

#include <fcntl.h>
#include <unistd.h>

#include "device/interface_match.h"
#include "device/keyboard_arrival.h"

namespace tarnix {
namespace {

// Also records whether a command interface was passed over for want of permission, so the
// window can tell a keyboard it may not open from one that is not there.
bool OpenFirstKeyboard(DeviceLink& link) {
    HidDevice& device = link.CommandDevice();
    bool denied = false;
    while (const auto path = device.NextPath()) {
        std::lock_guard lock(link.DeviceLock());
        if (OpenArrivedKeyboard(link, *path)) {
            link.StateWriter().accessDenied = false;
            return true;
        }
        denied = denied || OpenWasDenied(device, *path, KeyboardInterface::Command);
    }
    link.StateWriter().accessDenied = denied;
    return false;
}

}  // namespace

// The status block is read only to wake the keyboard; the monitor's first scan reads it again
// once the keyboard is found.
bool HidKeyboardFinder::Wake(DeviceLink& link) {
    HidDevice& device = link.CommandDevice();
    if (!device.Enumerate()) return false;
    while (const auto path = device.NextPath()) {
        std::unique_lock lock(link.DeviceLock());
        if (!OpenKeyboardInterface(device, *path, KeyboardInterface::Command)) continue;
        lock.unlock();
        link.StateWriter().replyEcho = ReplyEcho::Unknown;
        link.StateWriter().devicePresent = true;
        StatusBlock status{};
        static_cast<void>(link.DevReadStatus(status));
        lock.lock();
        device.Close();
        break;
    }
    device.FreePathList();
    link.StateWriter().devicePresent = false;
    return true;
}

KeyboardFinder::Search HidKeyboardFinder::Find(DeviceLink& link) {
    HidDevice& device = link.CommandDevice();
    if (!device.Enumerate()) return Search::Failed;
    const bool found = OpenFirstKeyboard(link);
    device.FreePathList();
    return found ? Search::Found : Search::NotFound;
}

// The stored path must still open (without access rights, as a presence check), and the open
// interface must not have hung up: a node number taken again by another device after a quick
// re-plug would otherwise pass.
bool HidKeyboardFinder::StillPresent(DeviceLink& link) {
    HidDevice& device = link.CommandDevice();
    const int probe = ::open(device.Path().c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0) return false;
    ::close(probe);
    return !device.HungUp();
}

}  // namespace tarnix
