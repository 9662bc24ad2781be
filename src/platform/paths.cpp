/*
 * Works out the program's folders and files from the environment, the password database and the
 * executable's place. The XDG functions take an absolute variable or build on the home folder.
 * RuntimeFolder passes the path from RuntimeFolderPath through CheckPrivateFolder before giving it
 * out. AppPaths::FromExecutable picks the program folder, and ForProgramFolder derives the other
 * paths from it by joining text alone.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tarnix {
namespace {

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // A relative value counts as unset, because its meaning would change with the current folder.
    // An empty one fails the same test.
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    // Fall back to the password database when HOME is unset, as services start programs.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and then leaves found null, so both are
    // tested. The entry's strings lie in buffer; the return copies the folder before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return "/tmp";
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string XdgDataHome() {
    const std::string value = AbsoluteEnv("XDG_DATA_HOME");
    return value.empty() ? HomeFolder() + "/.local/share" : value;
}

std::string XdgConfigHome() {
    const std::string value = AbsoluteEnv("XDG_CONFIG_HOME");
    return value.empty() ? HomeFolder() + "/.config" : value;
}

std::string UserDataFolder() {
    return XdgDataHome() + "/Orvane";
}

bool CheckPrivateFolder(const std::string& folder, bool create, std::string& error) {
    // Making the folder without looking first leaves no gap between the two steps. EEXIST is no
    // error here: whatever has the name already must pass the checks below.
    if (create && ::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700);  // whatever the umask took away
    } else if (create && errno != EEXIST) {
        error = "cannot create the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat reports a link itself; stat would report its target, and the link test below could
    // never succeed.
    if (::lstat(folder.c_str(), &st) != 0) {
        error = "cannot use the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        error = folder + " is a symbolic link, not a folder of its own";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    if (st.st_uid != ::getuid()) {
        error = folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return false;
    }
    // 077 covers the bits of group and others: 0750 & 077 is 050, so that folder is refused and
    // shown as "0750".
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = folder + " is open to other users (mode " + mode + ", 0700 is needed)";
        return false;
    }
    return true;
}

std::string RuntimeFolderPath(bool& fallback) {
    std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
    // A slash at the end would make lstat follow a link in CheckPrivateFolder. "/run/user/1000/"
    // becomes "/run/user/1000", while "/" alone stays.
    while (runtime.size() > 1 && runtime.back() == '/')
        runtime.pop_back();
    fallback = runtime.empty();
    return fallback ? "/tmp/tarnix-" + std::to_string(::getuid()) : runtime;
}

std::optional<std::string> RuntimeFolder(std::string& error) {
    bool fallback = false;
    const std::string folder = RuntimeFolderPath(fallback);
    // fallback serves as the create argument: only the /tmp folder is made, and one that
    // XDG_RUNTIME_DIR names must exist.
    if (!CheckPrivateFolder(folder, fallback, error)) return std::nullopt;
    return folder;
}

std::string ExecutablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

AppPaths AppPaths::FromExecutable(const std::string& executablePath) {
    const std::filesystem::path executable(executablePath);
    const std::filesystem::path folder = executable.parent_path();
    std::error_code error;
    const bool skinsBeside = std::filesystem::is_directory(folder / "Skins", error);
    // Without Skins beside it, /usr/bin/tarnix gives /usr/share/tarnix.
    const std::filesystem::path programFolder =
        skinsBeside ? folder : folder.parent_path() / "share" / "tarnix";
    AppPaths paths = ForProgramFolder(programFolder.string(), executable.filename().string());
    paths.installed = !skinsBeside;
    return paths;
}

AppPaths AppPaths::ForProgramFolder(std::string programFolder, std::string programFileName) {
    AppPaths paths;
    paths.programFileName = std::move(programFileName);
    paths.programFolder = WithSlash(std::move(programFolder));
    const std::string& base = paths.programFolder;
    paths.helpFolder = base + "Help/";
    paths.skinFolder = base + "Skins/";
    paths.mainLayoutFile = paths.skinFolder + "Main.ini";
    paths.skinSettingsFile = paths.skinFolder + "peizhi.ini";
    paths.defaultColourPrefix = paths.skinFolder + "UserDengColor_";
    paths.profileLayoutFile = paths.skinFolder + "Profile.ini";
    paths.updateLayoutFile = paths.skinFolder + "UpdateDlg.ini";
    paths.compositeLayoutFile = paths.skinFolder + "Composite.ini";
    paths.packageFolder = base + "Package";
    paths.agentProgram = base + "tarnix-agent";
    return paths;
}

}  // namespace tarnix
