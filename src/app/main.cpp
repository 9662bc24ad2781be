// tarnix: the keyboard configurator in the notification area. Starts once per user; a later
// start hands its request to the running instance and ends.
#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dark_theme.h"
#include "app/qt_prompt.h"
#include "app/tarnix_dlg.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/start_options.h"
#include "ui/text/system_language.h"

namespace {

using namespace tarnix;

InstanceRequest OpenOrCommand(const StartOptions& options) {
    if (options.command) return {InstanceRequestKind::Command, *options.command};
    return {InstanceRequestKind::Open, 0};
}

void StartAgent(const AppPaths& paths) {
    std::error_code error;
    if (std::filesystem::exists(paths.agentProgram, error)) {
        QProcess::startDetached(QString::fromStdString(paths.agentProgram), {});
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseStartOptions(words, error);
    if (!options) {
        std::fprintf(stderr, "tarnix: %s\n%s", error.c_str(), StartUsage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(StartUsage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("tarnix %s\n", TARNIX_VERSION);
        return 0;
    }
    // The socket and the keyboard's lock live in the runtime folder; one that another user could
    // have made would let that user hold our locks or answer our starts, so the program stops.
    std::string folderError;
    const std::optional<std::string> socketPath = InstanceSocketPath(folderError);
    if (!socketPath) {
        std::fprintf(stderr,
                     "tarnix: %s\nThe runtime folder must be a folder of your own that no one "
                     "else may enter; set XDG_RUNTIME_DIR to such a folder.\n",
                     folderError.c_str());
        return 1;
    }
    if (options->kill && SendInstanceRequest(*socketPath, {InstanceRequestKind::Kill, 0})) return 0;

    InstanceServer instance(*socketPath);
    switch (instance.ClaimInstance()) {
        case InstanceServer::Claim::AnotherRuns:
            if (!SendInstanceRequest(*socketPath, OpenOrCommand(*options))) {
                std::fprintf(stderr, "tarnix: another instance runs but did not answer\n");
                return 1;
            }
            return 0;
        case InstanceServer::Claim::Failed:
            std::fprintf(stderr,
                         "tarnix: cannot listen on %s; later starts cannot reach this one\n",
                         socketPath->c_str());
            break;
        case InstanceServer::Claim::Claimed:
            break;
    }

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // The menu entry's name: Wayland desktops match the window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tarnix.Tarnix"));
    ApplyDarkTheme(app);
    const AppPaths paths = AppPaths::FromExecutable(ExecutablePath());
    SettingsStore settings(SettingsStore::DefaultPath());
    Language language(paths.programFolder, settings, SystemDefaultLanguageId);
    QtPrompt prompt;
    CTarnixDlg window({paths,
                       settings,
                       language,
                       prompt,
                       {HidRoots::FromEnvironment()},
                       UserDataFolder() + "/",
                       options->start});
    StartAgent(paths);
    QObject::connect(&window, &CTarnixDlg::Exited, &app, &QApplication::quit);
    if (!window.OnInitDialog()) return 0;

    // Requests are read as they arrive, never waited for: a start that connects and sends
    // nothing cannot hold up the window.
    QSocketNotifier requests(QSocketNotifier::Read);
    if (instance.EventFd() >= 0) requests.setSocket(instance.EventFd());
    requests.setEnabled(instance.EventFd() >= 0);
    QObject::connect(&requests, &QSocketNotifier::activated, &window, [&] {
        for (const InstanceRequest& request : instance.TakeRequests()) {
            switch (request.kind) {
                case InstanceRequestKind::Open:
                    window.HandleMessage(kMsgOpen, kTagOpen, 0);
                    break;
                case InstanceRequestKind::Kill:
                    window.HandleMessage(kMsgKill, kTagKill, 0);
                    break;
                case InstanceRequestKind::Command:
                    window.HandleCommand(request.command);
                    break;
                case InstanceRequestKind::KeyboardChanged:
                    window.KeyboardChangedElsewhere();
                    break;
            }
        }
    });
    if (options->command) window.HandleCommand(*options->command);
    const int status = app.exec();
    instance.Close();
    return status;
}
