// Where the program's files are: the per-user folders of the XDG base-directory rules and the
// program folder with the files that ship beside the program.
#pragma once

#include <optional>
#include <string>

namespace tarnix {

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::string XdgDataHome();
// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
std::string XdgConfigHome();

// The per-user data folder: XdgDataHome() + "/Orvane".
std::string UserDataFolder();

// The folder for this user's sockets and lock files: $XDG_RUNTIME_DIR, or /tmp/tarnix-<uid>
// (created when missing) when that is unset or not absolute. None, with `error` saying why, when
// it is not this user's private folder (CheckPrivateFolder): another local user who owned it
// could hold our locks or answer our hand-over.
[[nodiscard]] std::optional<std::string> RuntimeFolder(std::string& error);
// The folder RuntimeFolder checks, unchecked; `fallback` tells the /tmp folder that is made when
// missing from the one XDG_RUNTIME_DIR names.
std::string RuntimeFolderPath(bool& fallback);

// True when `folder` is a folder (a symbolic link is refused) owned by this user that no one
// else may read, write or enter; with `create`, a missing folder is made with mode 0700.
// Otherwise false with `error` naming the folder and what is wrong with it.
[[nodiscard]] bool CheckPrivateFolder(const std::string& folder, bool create, std::string& error);

// The full path of the running executable (empty when it cannot be found).
std::string ExecutablePath();

// The absolute paths that the program builds once at start-up from its executable's location.
// Folders end with '/'.
struct AppPaths {
    std::string programFileName;      // the executable's file name
    std::string programFolder;        // where the shipped files are (see FromExecutable)
    std::string helpFolder;           // programFolder + "Help/"
    std::string skinFolder;           // programFolder + "Skins/": the folder of every layout file
    std::string mainLayoutFile;       // "Skins/Main.ini"
    std::string skinSettingsFile;     // "Skins/peizhi.ini"
    std::string defaultColourPrefix;  // "Skins/UserDengColor_"
    std::string profileLayoutFile;    // "Skins/Profile.ini"
    std::string updateLayoutFile;     // "Skins/UpdateDlg.ini"
    std::string compositeLayoutFile;  // "Skins/Composite.ini"
    std::string packageFolder;        // programFolder + "Package"
    std::string agentProgram;         // programFolder + "tarnix-agent"
    // The shipped files are in <prefix>/share/tarnix, where a package (or an install) put them,
    // not beside the executable as in a build tree.
    bool installed = false;

    // The program folder is the executable's folder when a "Skins" folder is beside it (a build
    // tree or a self-contained folder), else <prefix>/share/tarnix for an executable in
    // <prefix>/bin.
    static AppPaths FromExecutable(const std::string& executablePath);
    // The same paths for a known program folder.
    static AppPaths ForProgramFolder(std::string programFolder, std::string programFileName);
};

}  // namespace tarnix
