// Why the keyboard cannot be used by this user, check by check: is it there and which of its
// interfaces, do the interfaces the program opens open, is the udev rule with its helper
// installed and did udev tag the nodes for the logged-in user, is this session the active one on
// its seat, does another process hold the keyboard's lock, and is the runtime folder sound. Every
// failed check carries the fix. Nothing here writes to the keyboard.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/hid_device.h"
#include "device/udev_records.h"

namespace tarnix {

struct DoctorSetup {
    HidRoots hid;
    std::string udevRoot;  // "" for the system's own udev files
    std::string sessionsFolder;
    std::optional<std::string> sessionId;
    std::string procRoot = "/proc";
    std::string userName;                               // for the commands of the fixes
    Installation installation = Installation::Package;  // how the rule and helper are put back

    // The system's own, with TARNIX_SYSFS_ROOT, TARNIX_DEV_ROOT and TARNIX_UDEV_ROOT, for the
    // running program.
    static DoctorSetup FromEnvironment();
};

enum class CheckStatus { Ok, Failed, Unknown };

struct DoctorCheck {
    std::string name;  // "keyboard", "runtime folder", "access", "udev rule", "udev helper",
                       // "uaccess", "session", "lock"
    std::string node;  // the node it concerns, or empty
    CheckStatus status = CheckStatus::Unknown;
    std::string detail;  // what was found; with Unknown, why it is not known
    std::string fix;     // with Failed: the command to run or the file to install
};

std::vector<DoctorCheck> RunPermissionChecks(const DoctorSetup& setup);

// No check failed (an Unknown one is not a failure).
bool AllWell(const std::vector<DoctorCheck>& checks);

}  // namespace tarnix
