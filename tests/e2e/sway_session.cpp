/*
 * Runs a headless sway for one test and takes it down again. The constructor picks the user to run
 * it as, writes a config and a script into a fresh runtime folder, forks sway into a process group
 * of its own and waits for the file the script leaves, from which it takes the socket names. A
 * failure is kept as text instead of being thrown, and the steps after it are not run. Window
 * queries ask swaymsg for the layout tree as JSON and search it by title, again and again until a
 * deadline. The destructor ends the processes before it removes the folder they use.
 */
#include "sway_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "wait_until.h"

namespace tarnix::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 15s;
constexpr auto kTermLimit = 3s;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The config: one output of a fixed size, no bar (none is configured), no borders, and every
// window floating, so that the program's windows keep the sizes they ask for as on a desktop.
// Its last command writes sway's environment to a file: the sign that sway is up.
std::string Config(const std::string& folder, bool xwayland) {
    std::ostringstream config;
    config << "output HEADLESS-1 mode " << SwaySession::kWidth << "x" << SwaySession::kHeight
           << " position 0 0\n"
           << "xwayland " << (xwayland ? "force" : "disable") << "\n"
           << "input type:keyboard repeat_delay " << SwaySession::kRepeatDelayMs << "\n"
           << "input type:keyboard repeat_rate " << SwaySession::kRepeatRate << "\n"
           << "default_border none\n"
           << "default_floating_border none\n"
           << "for_window [app_id=\".*\"] floating enable\n"
           << "for_window [class=\".*\"] floating enable\n"
           << "exec sh " << folder << "/ready.sh\n";
    return config.str();
}

// Writes sway's environment to a file once sway runs its config's commands. When sway runs as
// another user, XWayland admits only that user: `guest`, the test's own user, is let in too.
std::string ReadyScript(const std::string& folder, const std::string& guest) {
    std::string script;
    // Without a guest the script begins at the printf. With one, a failed xhost blanks DISPLAY, so
    // the second line of the environment file is empty and XDisplay() names no display.
    if (!guest.empty())
        script = "[ -z \"${DISPLAY:-}\" ] || xhost +si:localuser:" + guest +
                 " >/dev/null 2>&1 || DISPLAY=\n";
    // Written under another name and then renamed. A rename within a folder is atomic, so the
    // waiting side, which tests for the name alone, cannot read half a file.
    return script +
           "printf '%s\\n%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"${DISPLAY:-}\" \"$SWAYSOCK\" > " +
           folder + "/environment.part && mv " + folder + "/environment.part " + folder +
           "/environment\n";
}

bool WriteOwned(const std::string& path, const std::string& text, uid_t user, gid_t group) {
    std::ofstream(path) << text;
    return std::filesystem::exists(path) && ::chown(path.c_str(), user, group) == 0;
}

std::optional<Rect> RectOf(const nlohmann::json& node) {
    // The offset of the content is added to the node's own place: rect.x 100 and window_rect.x 2
    // give 102. The size is that of the content, without decorations.
    const auto& rect = node.at("rect");
    const auto& window = node.at("window_rect");
    Rect found{rect.at("x").get<int>() + window.at("x").get<int>(),
               rect.at("y").get<int>() + window.at("y").get<int>(), window.at("width").get<int>(),
               window.at("height").get<int>()};
    // A rectangle without area counts as not shown, so WindowRect keeps asking until the window
    // has a size.
    if (found.width <= 0 || found.height <= 0) return std::nullopt;
    return found;
}

std::optional<Rect> FindInTree(const nlohmann::json& node, const std::string& title) {
    if (node.contains("name") && node["name"].is_string() && node["name"] == title &&
        node.contains("window_rect"))
        return RectOf(node);
    // Tiled and floating children hang under separate keys. Both are walked, because floating
    // windows, which the config asks for, sit inside workspaces that are ordinary nodes.
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (!node.contains(children)) continue;
        for (const nlohmann::json& child : node[children]) {
            if (std::optional<Rect> rect = FindInTree(child, title)) return rect;
        }
    }
    return std::nullopt;
}

// The PIDs of this process's children that run as `user`.
std::vector<pid_t> ChildrenRunningAs(uid_t user) {
    std::vector<pid_t> children;
    const std::string parent = std::to_string(::getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // In /proc the names made of digits alone are the processes; the rest is skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ended since the folder was listed gives an empty text, so both flags stay
        // false and it is left out.
        std::istringstream status(ReadFile(entry.path().string() + "/status"));
        bool ours = false;
        bool theirs = false;
        for (std::string line; std::getline(status, line);) {
            std::istringstream words(line);
            std::string key, value;
            words >> key >> value;
            if (key == "PPid:") ours = value == parent;
            // The Uid line holds four numbers: real, effective, saved and file system. `value` is
            // the first, so the real user is compared.
            if (key == "Uid:") theirs = value == std::to_string(user);
        }
        if (ours && theirs) children.push_back(std::stoi(name));
    }
    return children;
}

}  // namespace

SwaySession::SwaySession(bool xwayland) {
    // Processes that sway's children leave behind (XWayland, its exec'd commands) become this
    // process's children, so that they are found and ended with sway.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    user_ = ::getuid();
    group_ = ::getgid();
    if (user_ == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            failure_ = "sway does not run as root, and there is no user 'nobody' to run it as";
            return;
        }
        user_ = nobody->pw_uid;
        group_ = nobody->pw_gid;
    }
    Start(xwayland);
}

SwaySession::~SwaySession() {
    EndEverything();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void SwaySession::Start(bool xwayland) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnix-sway-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        failure_ = "no runtime folder for sway";
        return;
    }
    folder_ = pattern;
    // XWayland's sockets go to /tmp/.X11-unix, which sway's user must be able to write.
    if (xwayland && !std::filesystem::exists("/tmp/.X11-unix") &&
        ::mkdir("/tmp/.X11-unix", 01777) == 0)
        ::chmod("/tmp/.X11-unix", 01777);
    const std::string config = folder_ + "/config";
    // This folder becomes XDG_RUNTIME_DIR, which has to belong to sway's user and be closed to
    // others. The files in it change owner too, since sway's user must read them.
    if (::chown(folder_.c_str(), user_, group_) != 0 || ::chmod(folder_.c_str(), 0700) != 0 ||
        !WriteOwned(config, Config(folder_, xwayland), user_, group_) ||
        !WriteOwned(folder_ + "/ready.sh", ReadyScript(folder_, Guest()), user_, group_)) {
        failure_ = "the runtime folder could not be given to sway's user";
        return;
    }
    std::vector<std::string> command;
    if (::getuid() == 0) command = {"runuser", "-u", "nobody", "--"};
    const char* path = std::getenv("PATH");
    // `env -i` empties the environment, so a DISPLAY or WAYLAND_DISPLAY of the desktop the test
    // runs on does not reach sway; what it needs is listed here.
    command.insert(
        command.end(),
        {"env", "-i", "XDG_RUNTIME_DIR=" + folder_, "HOME=" + folder_,
         std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"), "WLR_BACKENDS=headless",
         "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "sway", "--config", config});
    const int log = ::open((folder_ + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    leader_ = ::fork();
    if (leader_ == 0) {
        ::setpgid(0, 0);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
    if (leader_ < 0) {
        failure_ = "sway could not be started";
        return;
    }
    ::setpgid(leader_, leader_);  // also here, so that the group exists before any kill
    if (!WaitForEnvironment() && failure_.empty())
        failure_ = "sway did not come up within 15 s; its log ends with: " + LogTail();
}

std::string SwaySession::Guest() const {
    // An empty name says that sway runs as the test's own user, so the ready script needs no xhost
    // line.
    if (user_ == ::getuid()) return {};
    const passwd* self = ::getpwuid(::getuid());
    return self != nullptr ? self->pw_name : "root";
}

bool SwaySession::WaitForEnvironment() {
    const std::string ready = folder_ + "/environment";
    const bool up = WaitUntil(
        [&] {
            if (std::filesystem::exists(ready)) return true;
            int status = 0;
            if (::waitpid(leader_, &status, WNOHANG) == leader_) {
                leader_ = -leader_;  // gone; its group may still hold children
                failure_ = "sway ended at start; its log ends with: " + LogTail();
                return true;
            }
            return false;
        },
        kStartLimit);
    // `up` is also true when sway ended early, because waiting longer would be pointless; failure_
    // tells that case from a real start.
    if (!up || !failure_.empty()) return false;
    // The lines come in the order the ready script prints them: Wayland display, X display, IPC
    // socket. The X line may be empty, the other two may not.
    std::istringstream lines(ReadFile(ready));
    std::string wayland;
    std::getline(lines, wayland);
    std::getline(lines, xDisplay_);
    std::getline(lines, ipcSocket_);
    // A bare name such as wayland-1 is relative to sway's runtime folder. The test's own processes
    // have another one, so the path is made absolute here.
    waylandSocket_ = wayland.starts_with("/") ? wayland : folder_ + "/" + wayland;
    if (wayland.empty() || ipcSocket_.empty()) {
        failure_ = "sway named no Wayland or IPC socket";
        return false;
    }
    return true;
}

std::optional<std::string> SwaySession::ConfigError() const {
    const std::string log = ReadFile(folder_ + "/sway.log");
    const std::size_t error = log.find("Error on line");
    if (error == std::string::npos) return std::nullopt;
    // When the line has no newline yet, the length becomes a very large number, and substr stops
    // at the end of the log.
    return log.substr(error, log.find('\n', error) - error);
}

std::string SwaySession::LogTail() const {
    const std::string log = ReadFile(folder_ + "/sway.log");
    return log.size() > 600 ? log.substr(log.size() - 600) : log;
}

std::optional<Rect> SwaySession::FindWindow(const std::string& title) const {
    const std::optional<std::string> tree = Shell("swaymsg -r -s " + ipcSocket_ + " -t get_tree");
    if (!tree) return std::nullopt;
    // The last argument turns exceptions off: output that is not JSON gives a discarded value,
    // which counts as no window found, and the polling goes on.
    const nlohmann::json root = nlohmann::json::parse(*tree, nullptr, false);
    if (root.is_discarded()) return std::nullopt;
    return FindInTree(root, title);
}

std::optional<Rect> SwaySession::WindowRect(const std::string& title, int seconds) const {
    std::optional<Rect> rect;
    WaitUntil(
        [&] {
            rect = FindWindow(title);
            // Every look starts a swaymsg process, so the looks are spaced out.
            if (!rect) std::this_thread::sleep_for(50ms);
            return rect.has_value();
        },
        std::chrono::seconds(seconds));
    return rect;
}

bool SwaySession::WindowGone(const std::string& title, int seconds) const {
    return WaitUntil(
        [&] {
            if (FindWindow(title)) {
                std::this_thread::sleep_for(50ms);
                return false;
            }
            return true;
        },
        std::chrono::seconds(seconds));
}

void SwaySession::EndEverything() {
    const pid_t group = leader_ < 0 ? -leader_ : leader_;
    if (group > 0) {
        // Asked first, so that sway removes its sockets; then made to.
        ::kill(-group, SIGTERM);
        WaitUntil([&] { return ::waitpid(-group, nullptr, WNOHANG) < 0 && errno == ECHILD; },
                  kTermLimit);
        ::kill(-group, SIGKILL);
        while (::waitpid(-group, nullptr, 0) > 0) {
        }
    }
    // What left the group (commands sway ran in sessions of their own) came to this process.
    if (user_ != ::getuid()) {
        // Strays can be told from the test's other children by their user alone, which works just
        // when sway runs as somebody else.
        for (pid_t child : ChildrenRunningAs(user_)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
}

}  // namespace tarnix::testing
