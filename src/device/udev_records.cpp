/*
 * Answers questions about udev by looking at files under a caller-supplied root, and words the
 * advice that follows from the answers. The rule and helper checks use stat alone, while the tag
 * check reads a node's database record and scans its lines. Nothing is cached, so each call sees
 * the files as they are at that moment.
 */
#include "device/udev_records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/file_io.h"

namespace tarnix {
namespace {

constexpr std::size_t kMaxUdevRecordBytes = 64 * 1024;

}  // namespace

std::vector<std::string> UdevRuleFolders() {
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
            "/usr/lib/udev/rules.d"};
}

std::string UdevRootFromEnvironment() {
    const char* root = std::getenv("TARNIX_UDEV_ROOT");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return root != nullptr ? root : "";
}

std::vector<std::string> InstalledUdevRules(const std::string& root) {
    std::vector<std::string> found;
    for (const std::string& folder : UdevRuleFolders()) {
        const std::string rule = folder + "/" + std::string(kUdevRuleName);
        struct stat st {};
        // The root serves the lookup only: with root "/tmp/r" a hit is still listed as
        // "/etc/udev/rules.d/70-tarnix.rules". stat follows symbolic links, so a link to a regular
        // file counts.
        if (::stat((root + rule).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(rule);
    }
    return found;
}

Installation InstallationOf(const AppPaths& paths) {
    return paths.installed ? Installation::Package : Installation::SourceTree;
}

std::string UdevAccessFix(Installation installation, bool filesInstalled) {
    const std::string apply = "sudo udevadm control --reload && sudo udevadm trigger";
    const std::string replug = "and plug the keyboard in again";
    // Files already in place need no installing, whatever the installation, so this test comes
    // first.
    if (filesInstalled) return apply + ", " + replug;
    if (installation == Installation::Package) {
        // The package's own scripts make udev apply the rule as it is installed.
        return "sudo apt install --reinstall tarnix (it puts the udev rule and its helper back "
               "and has udev apply them), " +
               replug;
    }
    // The release build: the sanitizer build in build/ is for tests, not for /usr.
    return "in the source tree: sudo cmake --install build-release --prefix /usr (./run builds "
           "build-release), then " +
           apply + ", " + replug;
}

bool UdevHelperInstalled(const std::string& root) {
    const std::string helper = root + std::string(kUdevHelperPath);
    struct stat st {};
    // One execute bit of the three is enough: 0755 passes, 0644 does not.
    return ::stat(helper.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

bool UdevRecordTagsUaccess(std::string_view record) {
    while (!record.empty()) {
        const std::size_t end = record.find('\n');
        // Without a final newline `end` is npos and substr takes the rest, so the last line is
        // compared too.
        const std::string_view line = record.substr(0, end);
        if (line == "G:uaccess" || line == "Q:uaccess") return true;
        // Going on would compute npos + 1, which wraps to 0: nothing would be removed and the loop
        // would never end.
        if (end == std::string_view::npos) break;
        record.remove_prefix(end + 1);
    }
    return false;
}

UaccessTag UaccessTagOf(const std::string& root, DeviceNumber number) {
    const std::string database = root + "/run/udev/data";
    struct stat st {};
    // Checked before the record, so that an absent database is told apart from a node without a
    // record.
    if (::stat(database.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return UaccessTag::NoDatabase;
    // Major 240 and minor 3 give "/run/udev/data/c240:3" below the root.
    const std::string record =
        database + "/c" + std::to_string(number.major) + ":" + std::to_string(number.minor);
    const FileRead read = ReadFileBounded(record, kMaxUdevRecordBytes);
    if (read.status == FileRead::Status::Missing) return UaccessTag::NoRecord;
    if (read.status != FileRead::Status::Ok) return UaccessTag::NoRecord;
    return UdevRecordTagsUaccess(read.bytes) ? UaccessTag::Tagged : UaccessTag::Untagged;
}

}  // namespace tarnix
