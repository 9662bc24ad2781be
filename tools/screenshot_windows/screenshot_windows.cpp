// Opens the program's windows against the simulator, one after the other, and saves each as it
// appears on the screen (shape included) into a folder: the main window with the keyboard
// loaded (and with the other top row), the key assignment dialog on each of its pages, the macro
// editor with a recorded macro and with a step's key list open, the macro editor of the Macros
// button, the main window with those keys assigned (and the focus marks on a key and a button,
// in English and German), the lighting view in modes 1 (with the hint a
// click on a key brings), 17 and 20 with frames of the preview, the profile manager (also with its
// list focused), the About box, the firmware update dialog, and the questions and messages that
// the user meets. With --main-window, only the main window with the keyboard loaded and its
// lighting view: tools/screenshots takes those at a scale of 2 too. Run by tools/screenshots
// under a virtual X server.
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <cstdio>
#include <string>
#include <tuple>

#include "app/dark_theme.h"
#include "app/main_window_controls.h"
#include "app/profile_dialog.h"
#include "app/qt_prompt.h"
#include "app/tarnix_dlg.h"
#include "app/update_dialog.h"
#include "editors/composite_dialog.h"
#include "platform/paths.h"
#include "ui/text/system_language.h"
#include "ui/text/text_format.h"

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

// The window with the tooltip of `button` showing: the pointer rests on it. The tip may stand
// below the window, so the picture reaches a little further down.
bool SaveToolTip(QWidget& window, QWidget& button, const QString& folder, const QString& name) {
    constexpr int kBelow = 40;
    window.show();
    window.raise();
    QTest::qWait(400);
    QCursor::setPos(button.mapToGlobal(button.rect().center()));
    QTest::qWait(900);  // the button's own delay, then the tip's window
    const QPixmap shot =
        window.screen()->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                    window.width(), window.height() + kBelow);
    const bool saved = shot.save(folder + "/" + name);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(folder + "/" + name));
    window.hide();
    return saved;
}

// The shown window with the keyboard focus on `focused`, which draws its focus mark.
bool SaveFocused(QWidget& window, QWidget& focused, const QString& folder, const QString& name) {
    focused.setFocus(Qt::TabFocusReason);
    QTest::qWait(300);
    if (!focused.hasFocus())
        std::fprintf(stderr, "screenshot-windows: no focus for %s\n", qPrintable(name));
    if (QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&focused))
        std::printf("focus on \"%s\"\n", qPrintable(read->text(QAccessible::Name)));
    const QPixmap shot = window.screen()->grabWindow(
        0, window.frameGeometry().x(), window.frameGeometry().y(), window.width(), window.height());
    const bool saved = shot.save(folder + "/" + name);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(folder + "/" + name));
    return saved;
}

// The focus marks on a key of the keyboard picture and on a button, in English and in German.
// The window stays shown throughout: without a window manager it is made active only once.
bool SaveFocusMarks(CTarnixDlg& window, Language& language, const QString& out) {
    constexpr int kKeyA = 1058;
    QCursor::setPos(0, 0);  // no hover look and no tooltip beside the marks
    window.show();
    window.raise();
    static_cast<void>(QTest::qWaitForWindowExposed(&window, 2000));
    window.activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(&window, 2000));
    const std::uint32_t shown = language.GetLanguageId();
    bool ok = true;
    for (const auto& [index, suffix] : {std::pair{0, "en"}, {1, "de"}}) {
        language.SetLanguageId(kLanguageTable[static_cast<std::size_t>(index)].id);
        window.HandleMessage(kMsgLangChange, kTagLang, index);
        const QString tail = QStringLiteral("-%1.png").arg(QLatin1String(suffix));
        ok = SaveFocused(window, *window.Keyboard().Button(kKeyA), out, "focus-key" + tail) && ok;
        ok = SaveFocused(window, *window.Button(control::kProfile2), out, "focus-button" + tail) &&
             ok;
    }
    language.SetLanguageId(shown);
    window.HandleMessage(kMsgLangChange, kTagLang, language.GetLanguageIndex());
    window.hide();
    return ok;
}

// A key event as the X server delivers it: the native scan code is the Linux key code + 8.
void SendKey(QWidget& to, unsigned evdev, bool press) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, 0, Qt::NoModifier, evdev + 8, 0,
                    0);
    // The capture takes key events where they arrive, at the window.
    QApplication::sendEvent(to.windowHandle(), &event);
}

// The macro editor with the first step's key list open: the list is a window of its own that
// may reach past the dialog, so the screen around the dialog is saved.
bool SaveKeyList(Tarnix_DlgComposite& dialog, const QString& out) {
    QTest::qWait(200);
    emit dialog.Macros().StepList().cellClicked(0, 0);
    QTest::qWait(400);
    const QRect around = dialog.frameGeometry().adjusted(0, 0, 0, 200);
    const QPixmap shot =
        dialog.screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
    const QString file = out + QStringLiteral("/macro-editor-key-list.png");
    const bool saved = shot.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    dialog.Macros().EndEdit();
    return saved;
}

// Opens the key assignment dialog on each page: A gets B, G1 a recorded macro, then the key
// assignments show in the main window.
bool SaveAssignmentDialog(CTarnixDlg& window, const QString& out) {
    constexpr unsigned kEvdevB = 48, kEvdevShift = 42, kEvdevT = 20;
    Tarnix_DlgComposite& dialog = window.AssignmentDialog();
    const auto open = [&](int controlId, int recordIndex) {
        const QWidget* key = window.Keyboard().Button(controlId);
        const QRect onScreen = key != nullptr ? QRect(key->mapToGlobal(QPoint(0, 0)), key->size())
                                              : QRect(200, 200, 30, 30);
        dialog.SetTarget({recordIndex, controlId, false, onScreen});
        return dialog.OnInitDialog();
    };
    if (!open(1058, 30)) return false;  // A
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return false;
    SendKey(dialog, kEvdevB, true);
    SendKey(dialog, kEvdevB, false);
    bool ok = Save(dialog, out, "assign-key-page.png");
    const std::pair<int, const char*> kPages[] = {
        {Tarnix_DlgComposite::kMediaTab, "assign-media-page.png"},
        {Tarnix_DlgComposite::kFunctionTab, "assign-function-page.png"},
        {Tarnix_DlgComposite::kMacroTab, "assign-macro-page.png"},
        {Tarnix_DlgComposite::kKeyTab, nullptr}};
    for (const auto& [tab, file] : kPages) {
        dialog.HandleCommand(tab);
        if (file != nullptr) ok = Save(dialog, out, file) && ok;
    }
    dialog.HandleCommand(Tarnix_DlgComposite::kOk);

    if (!open(1000, 256)) return false;  // G1
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return false;
    dialog.HandleCommand(Tarnix_DlgComposite::kMacroTab);
    dialog.HandleCommand(MacroPage::kAdd);
    dialog.HandleCommand(MacroPage::kRecord);
    for (const auto& [evdev, press] : {std::pair{kEvdevShift, true}, std::pair{kEvdevT, true},
                                       std::pair{kEvdevT, false}, std::pair{kEvdevShift, false}}) {
        SendKey(dialog, evdev, press);
        QTest::qWait(120);
    }
    dialog.HandleCommand(MacroPage::kRecord);
    ok = Save(dialog, out, "macro-editor.png") && ok;
    dialog.show();
    ok = SaveKeyList(dialog, out) && ok;
    dialog.HandleCommand(Tarnix_DlgComposite::kOk);

    // The main window's Macros button: the macro editor alone, for G9.
    dialog.SetTarget({264, 1007, true, QRect(200, 200, 30, 30)});
    if (!dialog.OnInitDialog()) return false;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return false;
    ok = Save(dialog, out, "macros-button.png") && ok;
    dialog.show();
    dialog.HandleCommand(Tarnix_DlgComposite::kCancel);
    return ok;
}

// Grabs the window several times while it stays on the screen: the preview's frames.
bool SaveFrames(QWidget& window, const QString& folder, const QString& stem, int count) {
    window.show();
    window.raise();
    QTest::qWait(400);
    bool ok = true;
    for (int frame = 0; frame < count; ++frame) {
        const QPixmap shot =
            window.screen()->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                        window.width(), window.height());
        const QString name = QStringLiteral("%1-%2.png").arg(stem).arg(frame);
        const bool saved = shot.save(folder + "/" + name);
        std::printf("%s %s\n", saved ? "wrote" : "could not write",
                    qPrintable(folder + "/" + name));
        ok = saved && ok;
        QTest::qWait(150);  // three preview steps
    }
    return ok;
}

// Chooses `mode` in the lighting view's mode list as a click does.
bool ChooseMode(CTarnixDlg& window, int mode) {
    const std::vector<int> offered = window.LightingView().State().Modes();
    const auto at = std::find(offered.begin(), offered.end(), mode);
    if (at == offered.end()) return false;
    const int index = static_cast<int>(at - offered.begin());
    window.Lighting().ModeList().setCurrentIndex(index);
    emit window.Lighting().ModeList().activated(index);
    return true;
}

// The lighting view in modes 1 (with a sequence of preview frames), 17 and 20 (with a few keys
// painted), then the view off again.
bool SaveLightingView(CTarnixDlg& window, const QString& out) {
    window.move(40, 40);
    emit window.Lighting().As<SkinPicture>(1167)->Clicked();
    if (!window.LightingView().ViewOn() || !ChooseMode(window, 1)) return false;
    bool ok = SaveFrames(window, out, "lighting-mode1-preview", 6);
    ok = Save(window, out, "lighting-mode1.png") && ok;
    window.show();
    window.HandleCommand(1058);  // A: in this mode a click on a key only brings the hint
    ok = Save(window, out, "lighting-mode1-key-hint.png") && ok;
    window.show();
    if (ChooseMode(window, 6)) ok = SaveFrames(window, out, "lighting-mode6-preview", 4) && ok;
    if (!ChooseMode(window, 17)) return false;
    ok = Save(window, out, "lighting-mode17.png") && ok;
    window.show();
    if (!ChooseMode(window, 20)) return false;
    emit window.Lighting().As<SkinPicture>(1164)->Clicked();  // paint with the paint colour
    const std::pair<QColor, std::vector<int>> kPaint[] = {
        {QColor(0, 120, 255), {1058, 1059, 1060, 1061}},  // A, S, D, F
        {QColor(255, 140, 0), {1010, 1011, 1012, 1013}},  // F1-F4
        {QColor(40, 220, 90), {1174}}};
    for (const auto& [colour, keys] : kPaint) {
        emit window.Lighting().As<ColourButton>(1160)->ColourPicked(colour);
        for (int key : keys)
            window.HandleCommand(key);
    }
    ok = Save(window, out, "lighting-mode20.png") && ok;
    window.show();
    emit window.Lighting().As<SkinPicture>(1167)->Clicked();
    return ok;
}

// The questions asked when the keyboard comes back to unapplied edits, when another program
// wrote it meanwhile, when a load replaced what a dialog was editing and before a profile switch,
// and the messages after a backup, a restore and an unplug, as the program's own message boxes
// show them.
bool SaveQuestions(const Language& language, const QString& out) {
    const std::string backup = "/home/user/Documents/Profile.fwc";
    const std::tuple<const char*, std::string, PromptButtons> kQuestions[] = {
        {"MAIN_PROMPT_KEEP_CHANGES", language.Text("MAIN_PROMPT_KEEP_CHANGES"),
         PromptButtons::YesNoCancel},
        {"MAIN_PROMPT_CHANGED_ELSEWHERE", language.Text("MAIN_PROMPT_CHANGED_ELSEWHERE"),
         PromptButtons::YesNoCancel},
        {"KEY_PROMPT_CONFIG_REPLACED", language.Text("KEY_PROMPT_CONFIG_REPLACED"),
         PromptButtons::Ok},
        {"PROFILE_SELECT_PROMPT", language.Text("PROFILE_SELECT_PROMPT"),
         PromptButtons::YesNoCancel},
        {"MAIN_PROMPT_KEYBOARD_LEFT_KEPT", language.Text("MAIN_PROMPT_KEYBOARD_LEFT_KEPT"),
         PromptButtons::Ok},
        {"MAIN_PROMPT_BACKUP_DONE",
         FormatWithString(language.Text("MAIN_PROMPT_BACKUP_DONE"), backup), PromptButtons::Ok},
        {"MAIN_PROMPT_RESTORE_DONE",
         FormatWithString(language.Text("MAIN_PROMPT_RESTORE_DONE"), backup), PromptButtons::Ok}};
    QtPrompt prompt;
    bool ok = true;
    for (const auto& [key, text, buttons] : kQuestions) {
        const QString file = QStringLiteral("question-%1.png").arg(QString(key).toLower());
        bool saved = false;
        // The box waits for an answer: it is saved from the event loop it runs, and hiding it
        // ends that loop.
        QTimer::singleShot(100, [&, file] {
            if (QWidget* box = QApplication::activeModalWidget()) saved = Save(*box, out, file);
        });
        prompt.ShowMessage(text, buttons);
        ok = saved && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ApplyDarkTheme(app);
    const bool mainWindowOnly = argc == 4 && std::string(argv[3]) == "--main-window";
    if (argc < 3 || (argc > 3 && !mainWindowOnly)) {
        std::fprintf(stderr, "usage: screenshot-windows PROGRAM_DIR OUT_DIR [--main-window]\n");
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
    if (mainWindowOnly) {
        emit window.Lighting().As<SkinPicture>(1167)->Clicked();  // the lighting view
        ok = Save(window, out, "lighting-view.png") && ok;
        window.show();
        emit window.Lighting().As<SkinPicture>(1167)->Clicked();
        window.HandleCommand(command::kExit);
        return ok ? 0 : 1;
    }
    window.HandleCommand(1130);  // the other top row: F1-F4 take no clicks
    ok = Save(window, out, "main-window-top-row-flipped.png") && ok;
    window.show();
    window.HandleCommand(1130);
    ok = SaveToolTip(window, *window.Lighting().ReportRateButton(3), out,
                     "main-window-report-rate-tip.png") &&
         ok;
    window.show();
    ok = SaveAssignmentDialog(window, out) && ok;
    window.move(40, 40);
    ok = Save(window, out, "main-window-assigned.png") && ok;
    ok = SaveFocusMarks(window, language, out) && ok;
    window.show();
    ok = SaveLightingView(window, out) && ok;
    window.show();
    CTarnix_DlgProfile& profiles = window.ProfileManager();
    profiles.OnInitDialog();
    profiles.move(200, 200);
    ok = Save(profiles, out, "profile-manager.png") && ok;
    // As a person meets it: the list has the focus, its first row is the current one.
    if (auto* list = profiles.findChild<QTreeWidget*>()) {
        profiles.show();
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        ok = Save(profiles, out, "profile-manager-focused.png") && ok;
    }
    window.HandleCommand(command::kAbout);
    if (QDialog* about = window.About()) {
        about->move(200, 200);
        ok = Save(*about, out, "about-box.png") && ok;
    }
    CTarnix_DlgUpdate& update = window.UpdateDialog();
    update.OnInitDialog();
    update.move(200, 200);
    ok = Save(update, out, "update-dialog.png") && ok;
    ok = SaveQuestions(language, out) && ok;
    window.HandleCommand(command::kExit);
    return ok ? 0 : 1;
}
