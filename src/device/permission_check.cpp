/*
 * Diagnoses access to the keyboard as a list of independent checks, each returning a DoctorCheck
 * with a status, a finding and, on failure, a fix. RunPermissionChecks lists the nodes once and
 * hands them to the checks that concern a node, while the others look at the user's environment
 * and the udev files. A check does not stop the ones after it, so one run shows several causes
 * together. AllWell then reduces the list to one answer.
 */
#include "device/permission_check.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/interface_match.h"
#include "device/keyboard_nodes.h"
#include "device/udev_records.h"
#include "platform/interprocess_lock.h"
#include "platform/lock_holders.h"
#include "platform/login_session.h"
#include "platform/paths.h"

namespace tarnix {
namespace {

// Four upper-case digits, zero-padded: 0x5000 gives "5000" and 0 gives "0000". The mask keeps the
// text within four digits and so within the buffer.
std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// Falls back to the numeric user id when the password database has no entry; setfacl takes either
// form in the fix built by AccessCheck.
std::string CurrentUserName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    return std::to_string(::getuid());
}

// The status stays Unknown until a check sets it, so a check that returns early with just a detail
// reports that it could not tell.
DoctorCheck Named(std::string name, std::string node = {}) {
    DoctorCheck check;
    check.name = std::move(name);
    check.node = std::move(node);
    return check;
}

DoctorCheck KeyboardCheck(const std::optional<std::vector<KeyboardNode>>& nodes) {
    DoctorCheck check = Named("keyboard");
    if (!nodes) {
        check.status = CheckStatus::Failed;
        check.detail = "the hidraw nodes cannot be listed";
        check.fix = "sudo modprobe hidraw";
        return check;
    }
    if (nodes->empty()) {
        check.status = CheckStatus::Failed;
        check.detail = "no keyboard of vendor 0x320F (product 0x5000 or 0) among the hidraw nodes";
        check.fix = "plug the keyboard in; lsusb -d 320f: should list it";
        return check;
    }
    // The product id of the first node stands for the whole line, for example "320F:5000 on
    // /dev/hidraw2 (keystrokes), /dev/hidraw3 (command)".
    check.detail = "320F:" + Hex4(nodes->front().productId) + " on";
    bool hasCommand = false;
    for (const KeyboardNode& node : *nodes) {
        // Comparing addresses picks out the first element, which gets a space before it where
        // later ones get a comma. This needs `node` to be a reference into the vector, not a copy.
        check.detail += (&node == &nodes->front() ? " " : ", ") + node.path + " (" +
                        std::string(RoleName(node.role)) + ")";
        hasCommand = hasCommand || node.role == NodeRole::Command;
    }
    // Presence alone is not enough: without a command interface the program has nothing to write
    // to, so the check fails even though nodes were found.
    check.status = hasCommand ? CheckStatus::Ok : CheckStatus::Failed;
    if (!hasCommand) {
        check.detail += "; none of them is the command interface";
        check.fix = "plug the keyboard in again";
    }
    return check;
}

DoctorCheck RuntimeFolderCheck() {
    DoctorCheck check = Named("runtime folder");
    bool fallback = false;
    const std::string folder = RuntimeFolderPath(fallback);
    std::string error;
    if (RuntimeFolder(error)) {
        check.status = CheckStatus::Ok;
        check.detail = folder + " is this user's alone";
        return check;
    }
    check.status = CheckStatus::Failed;
    check.detail = error;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link counts as not being the user's own folder.
    // chmod is suggested only for a real directory this user owns, as another user's could not be
    // changed that way; otherwise the fix is to choose a different folder.
    const bool ownFolder =
        ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    check.fix = ownFolder ? "chmod 700 '" + folder + "'"
                          : "set XDG_RUNTIME_DIR to a folder of your own that no one else may "
                            "enter (mode 0700)";
    return check;
}

// Opened as the program opens it: without blocking, and closed again at once.
DoctorCheck AccessCheck(const DoctorSetup& setup, const KeyboardNode& node) {
    DoctorCheck check = Named("access", node.path);
    // The caller passes no Keystrokes node; one passed here would be treated as the event
    // interface.
    const KeyboardInterface which =
        node.role == NodeRole::Command ? KeyboardInterface::Command : KeyboardInterface::Event;
    const HidOpenOptions options = OpenOptionsOf(which);
    const std::string how = options.write ? "reading and writing" : "reading";
    const std::string what = node.path + " (" + std::string(RoleName(node.role)) + ")";
    HidDevice device(setup.hid);
    if (device.Open(node.path, options)) {
        device.Close();
        check.status = CheckStatus::Ok;
        check.detail = what + " opens for " + how;
        return check;
    }
    check.status = CheckStatus::Failed;
    const int error = device.LastOpenError();
    // Without an error number the node itself did open, so permissions are not the cause and the
    // udev advice below would not help.
    if (error == 0) {
        check.detail = what + " opens, but its report descriptor cannot be read";
        check.fix = "plug the keyboard in again";
        return check;
    }
    check.detail = "cannot open " + what + " for " + how + ": " + std::strerror(error);
    // Only these two errors mean missing permission. Others, such as ENOENT after the keyboard was
    // unplugged, lead to the advice to plug it in again.
    if (error == EACCES || error == EPERM) {
        // Both the rule and its helper must be in place to count as installed, because the rule
        // grants nothing without the helper.
        const bool filesInstalled =
            !InstalledUdevRules(setup.udevRoot).empty() && UdevHelperInstalled(setup.udevRoot);
        // The setfacl command asks for no more than the interface needs: "rw" for the command node
        // and "r" for the event node. It changes the present node, so it is offered as a stopgap
        // beside the lasting fix.
        check.fix = UdevAccessFix(setup.installation, filesInstalled) +
                    "; or for now: sudo setfacl -m u:" + setup.userName + ":" +
                    (options.write ? "rw " : "r ") + node.path;
    } else {
        check.fix = "plug the keyboard in again";
    }
    return check;
}

DoctorCheck RuleCheck(const DoctorSetup& setup) {
    DoctorCheck check = Named("udev rule");
    const std::vector<std::string> rules = InstalledUdevRules(setup.udevRoot);
    if (rules.empty()) {
        check.status = CheckStatus::Failed;
        check.detail = std::string(kUdevRuleName) + " is in none of udev's rule folders";
        for (const std::string& folder : UdevRuleFolders())
            check.detail += " " + folder;
        check.fix = UdevAccessFix(setup.installation, false);
        return check;
    }
    check.status = CheckStatus::Ok;
    check.detail = "installed as " + rules.front();
    // The first entry is the one in effect; the rest are named so that a stale copy in another
    // folder can be noticed. They do not make the check fail.
    for (std::size_t i = 1; i < rules.size(); ++i)
        check.detail += "; " + rules[i] + " is hidden behind it";
    return check;
}

DoctorCheck HelperCheck(const DoctorSetup& setup) {
    DoctorCheck check = Named("udev helper");
    if (UdevHelperInstalled(setup.udevRoot)) {
        check.status = CheckStatus::Ok;
        check.detail = std::string(kUdevHelperPath) + " is installed";
        return check;
    }
    check.status = CheckStatus::Failed;
    check.detail = std::string(kUdevHelperPath) +
                   " is missing or not executable: without it the rule grants nothing";
    check.fix = UdevAccessFix(setup.installation, false);
    return check;
}

DoctorCheck UaccessCheck(const DoctorSetup& setup, const KeyboardNode& node) {
    DoctorCheck check = Named("uaccess", node.path);
    // udev's records are looked up by device number, so without one the result stays Unknown.
    if (!node.number) {
        check.detail = "the device number of " + node.path + " cannot be read";
        return check;
    }
    // Replays the "add" event for this one node, which makes udev apply its rules again without a
    // re-plug.
    const std::string trigger =
        "sudo udevadm trigger --action=add " + setup.hid.sysfs + "/class/hidraw/" + node.name;
    switch (UaccessTagOf(setup.udevRoot, *node.number)) {
        case UaccessTag::Tagged:
            check.status = CheckStatus::Ok;
            check.detail = "udev tagged " + node.path + " uaccess";
            break;
        case UaccessTag::Untagged:
            check.status = CheckStatus::Failed;
            check.detail = "udev did not tag " + node.path + " uaccess";
            check.fix = "install the udev rule and its helper, then: " + trigger;
            break;
        case UaccessTag::NoRecord:
            check.status = CheckStatus::Failed;
            check.detail = "udev has no record of " + node.path;
            check.fix = trigger;
            break;
        // A system without udev leaves the status Unknown, so AllWell does not count it as a
        // failure.
        case UaccessTag::NoDatabase:
            check.detail = "udev does not run here (no " + setup.udevRoot +
                           "/run/udev/data): nothing tags " + node.path;
            break;
    }
    return check;
}

DoctorCheck SessionCheck(const DoctorSetup& setup) {
    DoctorCheck check = Named("session");
    const SessionActivity activity = SessionActivityOf(setup.sessionsFolder, setup.sessionId);
    check.detail = activity.detail;
    switch (activity.status) {
        case SessionActivity::Status::Active:
            check.status = CheckStatus::Ok;
            break;
        case SessionActivity::Status::Inactive:
            check.status = CheckStatus::Failed;
            check.fix = "switch to this session at its seat (loginctl activate " +
                        setup.sessionId.value_or("") + ")";
            break;
        case SessionActivity::Status::Unknown:
            check.status = CheckStatus::Unknown;
            break;
    }
    return check;
}

// Looks for holders of the lock file that belongs to the command node's path. If the file cannot
// be determined or its holders cannot be read, the result stays Unknown with the reason as its
// detail.
DoctorCheck LockCheck(const DoctorSetup& setup, const KeyboardNode& command) {
    DoctorCheck check = Named("lock", command.path);
    std::string error;
    const std::optional<std::string> file = InterprocessLock::LockFileFor(command.path, error);
    if (!file) {
        check.detail = "the lock cannot be looked at: " + error;
        return check;
    }
    const LockHolders holders = LockHoldersOf(*file, setup.procRoot);
    if (holders.status == LockHolders::Status::Unknown) {
        check.detail = holders.reason;
        return check;
    }
    std::vector<pid_t> others;
    for (pid_t pid : holders.pids) {
        // This process is left out, since otherwise the fix could tell the user to kill the
        // program that is reporting.
        if (pid != ::getpid()) others.push_back(pid);
    }
    if (others.empty()) {
        check.status = CheckStatus::Ok;
        check.detail = "no other process holds the keyboard's lock";
        return check;
    }
    check.status = CheckStatus::Failed;
    check.detail = "the keyboard's lock " + *file + " is held by";
    check.fix = "let it finish, or end it: kill";
    for (pid_t pid : others) {
        const std::string name = ProcessName(pid, setup.procRoot);
        // With holders 812 and 990 the detail names both processes and the fix ends in "kill 812
        // 990". A process whose name comes back empty is shown by its number alone.
        check.detail += " process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
        check.fix += " " + std::to_string(pid);
    }
    return check;
}

}  // namespace

// `procRoot` is not set here and keeps its default.
DoctorSetup DoctorSetup::FromEnvironment() {
    DoctorSetup setup;
    setup.hid = HidRoots::FromEnvironment();
    setup.udevRoot = UdevRootFromEnvironment();
    setup.sessionsFolder = std::string(kLogindSessionsFolder);
    // An unset variable leaves `sessionId` without a value; building a string from the null
    // pointer would be undefined behaviour.
    if (const char* id = std::getenv("XDG_SESSION_ID")) setup.sessionId = id;
    setup.userName = CurrentUserName();
    setup.installation = InstallationOf(AppPaths::FromExecutable(ExecutablePath()));
    return setup;
}

std::vector<DoctorCheck> RunPermissionChecks(const DoctorSetup& setup) {
    std::vector<DoctorCheck> checks;
    const std::optional<std::vector<KeyboardNode>> nodes = FindKeyboardNodes(setup.hid);
    checks.push_back(KeyboardCheck(nodes));
    checks.push_back(RuntimeFolderCheck());
    // When the nodes could not be listed this is empty, so the per-node checks are skipped while
    // the rule, helper and session checks still run.
    const std::vector<KeyboardNode> found = nodes.value_or(std::vector<KeyboardNode>{});
    for (const KeyboardNode& node : found) {
        if (node.role != NodeRole::Keystrokes) checks.push_back(AccessCheck(setup, node));
    }
    checks.push_back(RuleCheck(setup));
    checks.push_back(HelperCheck(setup));
    for (const KeyboardNode& node : found) {
        if (node.role != NodeRole::Keystrokes) checks.push_back(UaccessCheck(setup, node));
    }
    checks.push_back(SessionCheck(setup));
    for (const KeyboardNode& node : found) {
        if (node.role == NodeRole::Command) checks.push_back(LockCheck(setup, node));
    }
    return checks;
}

// An empty list counts as well, and the first failure settles the answer.
bool AllWell(const std::vector<DoctorCheck>& checks) {
    for (const DoctorCheck& check : checks) {
        if (check.status == CheckStatus::Failed) return false;
    }
    return true;
}

}  // namespace tarnix
