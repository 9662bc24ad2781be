// What udev knows of the keyboard: whether the program's rule and its helper are installed, and
// whether udev tagged a node for the logged-in user. Every path lies under a root ("" for the
// system itself; TARNIX_UDEV_ROOT points it elsewhere).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device/keyboard_nodes.h"
#include "platform/paths.h"

namespace tarnix {

inline constexpr std::string_view kUdevRuleName = "70-tarnix.rules";
// udev runs a rule's helper programs from its own folder only.
inline constexpr std::string_view kUdevHelperPath = "/usr/lib/udev/tarnix-hid-interface";

// The folders udev reads rules from, in the order a file of the same name wins.
std::vector<std::string> UdevRuleFolders();

// The root of udev's files: TARNIX_UDEV_ROOT, or "" for the system's own.
std::string UdevRootFromEnvironment();

// The full paths (under `root`) of every installed copy of the rule, the winning one first.
std::vector<std::string> InstalledUdevRules(const std::string& root);

// Whether the helper is an executable file under `root`.
bool UdevHelperInstalled(const std::string& root);

// How the running program came onto the machine, which decides how its rule and helper are put
// back in place.
enum class Installation {
    Package,     // its files in <prefix>/share/tarnix: the package installs the rule and helper
    SourceTree,  // its files beside the executable: a build folder of the source tree
};
Installation InstallationOf(const AppPaths& paths);

// The one fix every message gives for keyboard nodes the user may not open: put the rule and its
// helper in place as `installation` does, unless `filesInstalled` says they are there, and make
// udev apply them.
std::string UdevAccessFix(Installation installation, bool filesInstalled);

// Whether one record of udev's database ("X:value" lines) tags its device "uaccess", as a
// current ("G:") or a tag it once had ("Q:", kept across change events).
bool UdevRecordTagsUaccess(std::string_view record);

enum class UaccessTag {
    Tagged,
    Untagged,    // udev knows the node, without the tag
    NoRecord,    // udev has no record of the node
    NoDatabase,  // udev's database is not there: udev does not run
};

// udev's word on one node: its record /run/udev/data/c<major>:<minor> under `root`.
UaccessTag UaccessTagOf(const std::string& root, DeviceNumber number);

}  // namespace tarnix
