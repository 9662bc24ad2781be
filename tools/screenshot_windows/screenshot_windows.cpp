// Opens the program's windows against the simulator, one after the other, and saves each as it
// appears on the screen (shape included) into a folder: the main window with the keyboard
// loaded, the profile manager, the About box and the firmware update dialog. Run by
// tools/screenshots under a virtual X server.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "app/dark_theme.h"
#include "app/main_window_controls.h"
#include "app/profile_dialog.h"
#include "app/tarnix_dlg.h"
#include "app/update_dialog.h"
#include "platform/paths.h"
#include "ui/text/system_language.h"

namespace {

using namespace tarnix;

bool Save(QWidget& window, const QString& folder, const QString& name) {
    window.show();
    window.raise();
    QTest::qWait(400);  // let the window manager map and paint it
    const QPixmap shot = window.screen()->grabWindow(
        0, window.frameGeometry().x(), window.frameGeometry().y(), window.width(), window.height());
    const bool saved = shot.save(folder + "/" + name);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(folder + "/" + name));
    window.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ApplyDarkTheme(app);
    if (argc < 3) {
        std::fprintf(stderr, "usage: screenshot-windows PROGRAM_DIR OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    const AppPaths paths = AppPaths::ForProgramFolder(std::string(argv[1]) + "/", "tarnix");
    SettingsStore settings(SettingsStore::DefaultPath());
    Language language(paths.programFolder, settings, SystemDefaultLanguageId);
    SilentPrompt prompt;
    CTarnixDlg window({paths,
                       settings,
                       language,
                       prompt,
                       {HidRoots::FromEnvironment()},
                       UserDataFolder() + "/",
                       true});
    if (!window.OnInitDialog()) return 1;
    if (!QTest::qWaitFor([&] { return window.Button(control::kProfile1)->Selected(); }, 15000)) {
        std::fprintf(stderr, "screenshot-windows: the keyboard was not loaded\n");
        return 1;
    }
    window.move(40, 40);
    bool ok = Save(window, out, "main-window.png");
    window.show();
    CTarnix_DlgProfile& profiles = window.ProfileManager();
    profiles.OnInitDialog();
    profiles.move(200, 200);
    ok = Save(profiles, out, "profile-manager.png") && ok;
    window.HandleCommand(command::kAbout);
    if (QDialog* about = window.About()) {
        about->move(200, 200);
        ok = Save(*about, out, "about-box.png") && ok;
    }
    CTarnix_DlgUpdate& update = window.UpdateDialog();
    update.OnInitDialog();
    update.move(200, 200);
    ok = Save(update, out, "update-dialog.png") && ok;
    window.HandleCommand(command::kExit);
    return ok ? 0 : 1;
}
