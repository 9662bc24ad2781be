#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tarnix {
namespace {

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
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
    const std::filesystem::path programFolder =
        skinsBeside ? folder : folder.parent_path() / "share" / "tarnix";
    return ForProgramFolder(programFolder.string(), executable.filename().string());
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
