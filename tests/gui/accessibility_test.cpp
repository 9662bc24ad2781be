// The main window and the key assignment dialog as assistive technologies and keyboard users meet
// them: every button is named (in the window's language), and a key is remapped and applied with
// the keyboard alone, found through the accessibility interface. The windows wear the program's
// own skin, so that the keyboard picture is whole.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>

#include "app/profile_dialog.h"
#include "app/update_dialog.h"
#include "editors/composite_dialog.h"
#include "window_fixture.h"

namespace tarnix {

namespace {

constexpr int kIndexA = 30;
constexpr std::size_t kEntryOfA = 64 * 3;  // in profile 0's key block
constexpr std::uint8_t kUsageOfB = 0x05;
constexpr std::uint16_t kEvdevB = 48;
constexpr std::uint16_t kEvdevLeftShift = 42;
constexpr std::uint16_t kEvdevEnter = 28;
constexpr int kEnglish = 0;
constexpr int kGerman = 1;
constexpr int kMostPresses = 300;  // a bound on every walk by keyboard
constexpr int kMainWindow = 0;
constexpr int kLightingView = -1;
constexpr int kLightingSwitch = 1167;
const QSet<QAccessible::Role> kButtonRoles = {QAccessible::Button, QAccessible::CheckBox,
                                              QAccessible::RadioButton};

QString NameOf(QObject* object) {
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(object);
    return read == nullptr ? QString() : read->text(QAccessible::Name);
}

// The buttons of the accessibility tree under `root`, by name.
void CollectButtons(QAccessibleInterface* node, std::map<QString, QAccessibleInterface*>& found,
                    int depth = 0) {
    if (node == nullptr || depth > 8) return;
    if (node->role() == QAccessible::Button) found.emplace(node->text(QAccessible::Name), node);
    for (int i = 0; i < node->childCount(); ++i)
        CollectButtons(node->child(i), found, depth + 1);
}

std::map<QString, QAccessibleInterface*> ButtonsByName(QWidget& window) {
    std::map<QString, QAccessibleInterface*> found;
    CollectButtons(QAccessible::queryAccessibleInterface(&window), found);
    return found;
}

// A key as the window system delivers it, with its scan code (Linux input code + 8), to the
// window that has the focus: the key dialog's key page captures keys there.
void SendToWindow(QWidget& focused, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers held,
                  std::uint16_t evdev) {
    QKeyEvent event(type, key, held, evdev + 8u, 0, 0);
    QApplication::sendEvent(focused.window()->windowHandle(), &event);
}

void TypeToWindow(QWidget& focused, Qt::Key key, Qt::KeyboardModifiers held, std::uint16_t evdev) {
    SendToWindow(focused, QEvent::KeyPress, key, held, evdev);
    SendToWindow(focused, QEvent::KeyRelease, key, held, evdev);
}

// Presses `key` on the focused widget until `reached` holds; false when it never does.
bool PressUntil(Qt::Key key, const std::function<bool()>& reached) {
    for (int press = 0; press < kMostPresses && !reached(); ++press) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr) return false;
        QTest::keyClick(focused, key);
    }
    return reached();
}

// The arrow key that leads from `from` towards `to` on the keyboard picture.
Qt::Key ArrowTowards(const QWidget& from, const QWidget& to) {
    const QRect here = from.geometry();
    const QPoint there = to.geometry().center();
    if (there.y() < here.top()) return Qt::Key_Up;
    if (there.y() > here.bottom()) return Qt::Key_Down;
    return there.x() < here.center().x() ? Qt::Key_Left : Qt::Key_Right;
}

}  // namespace

class AccessibilityTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

  private:
    // The program's own skin over the test's small one.
    void UseProgramSkin() const {
        for (const auto& entry : std::filesystem::directory_iterator(TARNIX_SKINS_DIR)) {
            std::filesystem::copy_file(
                entry.path(), Folder() + "program/Skins/" + entry.path().filename().string(),
                std::filesystem::copy_options::overwrite_existing);
        }
    }

    static void SwitchLanguage(Program& program, int index) {
        program.language.SetLanguageId(kLanguageTable[static_cast<std::size_t>(index)].id);
        program.window->HandleMessage(kMsgLangChange, kTagLang, index);
    }

    // The main window shown with the keyboard loaded, active; each test (and each row of a
    // table) has a data folder of its own, so that none finds what another stored.
    std::unique_ptr<Program> StartShown(testing::InProcessSimulator& sim) {
        const std::string data = std::string(QTest::currentTestFunction()) + "-" +
                                 (QTest::currentDataTag() ? QTest::currentDataTag() : "");
        auto program = Start(sim, false, data);
        if (!program || !QTest::qWaitFor([&] { return program->window->isVisible(); }, 10000) ||
            !Loaded(*program))
            return nullptr;
        program->window->activateWindow();
        if (!QTest::qWaitForWindowActive(program->window.get())) return nullptr;
        return program;
    }

  private slots:
    void initTestCase() {
        PrepareTestCase();
        UseProgramSkin();
    }

    void init() { StartInEnglish(); }

    void aKeyIsRemappedAndAppliedWithTheKeyboardAlone() {
        testing::InProcessSimulator sim;
        auto program = StartShown(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;

        // What a screen reader finds in the window.
        const std::map<QString, QAccessibleInterface*> buttons = ButtonsByName(window);
        for (const char* name : {"Apply", "Profile 1", "Profile 2", "Profile 3", "A"})
            QVERIFY2(buttons.contains(QString::fromLatin1(name)), name);
        auto* keyA = qobject_cast<QWidget*>(buttons.at(QStringLiteral("A"))->object());
        QVERIFY(keyA != nullptr);

        // Tab to the keyboard picture, then the arrows to A.
        const std::vector<QWidget*> keys = window.Keyboard().WalkedKeys();
        if (QApplication::focusWidget() == nullptr) window.setFocus();
        QVERIFY(PressUntil(Qt::Key_Tab, [&] {
            return std::ranges::find(keys, QApplication::focusWidget()) != keys.end();
        }));
        for (int step = 0; step < kMostPresses && QApplication::focusWidget() != keyA; ++step) {
            QWidget* here = QApplication::focusWidget();
            QTest::keyClick(here, ArrowTowards(*here, *keyA));
            QVERIFY2(QApplication::focusWidget() != here,
                     qPrintable(NameOf(here) + QStringLiteral(" stays")));
        }
        QCOMPARE(QApplication::focusWidget(), keyA);

        // Enter opens the key dialog (modally); there B is pressed and Shift+Enter is OK.
        Tarnix_DlgComposite& dialog = window.AssignmentDialog();
        bool typed = false;
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&] {
            QWidget* focused = QApplication::focusWidget();
            if (typed || !dialog.isVisible() || focused == nullptr || focused->window() != &dialog)
                return;
            typed = true;
            TypeToWindow(*focused, Qt::Key_B, Qt::NoModifier, kEvdevB);
            SendToWindow(*focused, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier,
                         kEvdevLeftShift);
            TypeToWindow(*focused, Qt::Key_Return, Qt::ShiftModifier, kEvdevEnter);
            SendToWindow(*focused, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier,
                         kEvdevLeftShift);
        });
        typist.start(20);
        QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });  // never hangs
        QTest::keyClick(keyA, Qt::Key_Return);
        typist.stop();
        QVERIFY2(typed, "the key dialog did not open with the focus");
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(RecordOf(window, 0, kIndexA), (KeyAssignment{AssignKey, 0, 48, 0, 0}));
        QCOMPARE(NameOf(keyA), QStringLiteral("A — remapped (key: B)"));

        // The desktop gives the window back the focus it had (key A) when the dialog closes.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), keyA);

        // Tab to Apply; Space writes the change to the keyboard.
        QVERIFY(PressUntil(Qt::Key_Tab, [] {
            return NameOf(QApplication::focusWidget()) == QStringLiteral("Apply");
        }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Session().PendingChanges(), 10000);
        QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], kUsageOfB);

        // The name follows the language.
        SwitchLanguage(*program, kGerman);
        QCOMPARE(NameOf(keyA), QStringLiteral("A – neu belegt (Taste: B)"));
        const std::map<QString, QAccessibleInterface*> german = ButtonsByName(window);
        for (const char* name : {"Übernehmen", "Profil 1"})
            QVERIFY2(german.contains(QString::fromUtf8(name)), name);
    }

    // Tab walks the window as it is read: the profile buttons left to right along the top, the
    // keyboard picture (one stop) below them, the lighting switch, the bottom row last.
    void tabFollowsTheReadingOrder() {
        testing::InProcessSimulator sim;
        auto program = StartShown(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        window.Button(control::kProfile1)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window.Button(control::kProfile1)->hasFocus());
        const std::vector<QWidget*> keys = window.Keyboard().WalkedKeys();
        QStringList visited;
        for (int press = 0; press < kMostPresses; ++press) {
            QWidget* focused = QApplication::focusWidget();
            const bool key = std::ranges::find(keys, focused) != keys.end();
            visited << (key ? QStringLiteral("keyboard picture") : NameOf(focused));
            QTest::keyClick(focused, Qt::Key_Tab);
            if (QApplication::focusWidget() == window.Button(control::kProfile1)) break;
        }
        QCOMPARE(visited.count(QStringLiteral("keyboard picture")), 1);
        const QStringList expected = {
            "Profile 1", "Profile 2", "Profile 3", "Macros", "keyboard picture",
            "Lighting",  "Default",   "OK",        "Cancel"};
        qsizetype last = -1;
        for (const QString& name : expected) {
            const qsizetype at = visited.indexOf(name);
            QVERIFY2(at > last, qPrintable(name + QStringLiteral(" out of order in: ") +
                                           visited.join(QStringLiteral(", "))));
            last = at;
        }
    }

    // Escape closes the profile manager, the firmware update dialog and the About box (the key
    // dialog takes Escape as a key and closes on Shift+Escape; the main window only hides
    // through Cancel).
    void escapeClosesTheDialogs() {
        testing::InProcessSimulator sim;
        auto program = StartShown(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        const std::function<QDialog*()> opens[] = {
            [&]() -> QDialog* {
                return window.ProfileManager().OnInitDialog() ? &window.ProfileManager() : nullptr;
            },
            [&]() -> QDialog* {
                return window.UpdateDialog().OnInitDialog() ? &window.UpdateDialog() : nullptr;
            },
            [&]() -> QDialog* {
                window.HandleCommand(command::kAbout);
                return window.About();
            }};
        for (const auto& open : opens) {
            QDialog* dialog = open();
            QVERIFY(dialog != nullptr);
            dialog->show();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // To the dialog's own focused control, or the dialog where none has the focus.
            QWidget* focused = dialog->focusWidget();
            QTest::keyClick(focused != nullptr ? focused : dialog, Qt::Key_Escape);
            QTRY_VERIFY2(!dialog->isVisible(), qPrintable(dialog->windowTitle()));
        }
    }

    // No button a keyboard or a screen reader can reach is nameless, in either language: the
    // main window (also with the lighting view on), and the key dialog on its key page and its
    // macro page. Buttons are what the accessibility interface calls so: skin buttons, check
    // boxes, colour buttons and the pictures that take clicks.
    void everyButtonHasAName_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("page");
        for (const auto& [language, name] : {std::pair{kEnglish, "English"}, {kGerman, "German"}}) {
            for (const auto& [page, where] : {std::pair{kMainWindow, "main window"},
                                              {kLightingView, "lighting view"},
                                              {Tarnix_DlgComposite::kKeyTab, "key page"},
                                              {Tarnix_DlgComposite::kMacroTab, "macro page"}}) {
                QTest::addRow("%s, %s", name, where) << language << page;
            }
        }
    }

    void everyButtonHasAName() {
        QFETCH(int, language);
        QFETCH(int, page);
        testing::InProcessSimulator sim;
        auto program = StartShown(sim);
        QVERIFY(program);
        SwitchLanguage(*program, language);
        CTarnixDlg& main = *program->window;
        QWidget* window = &main;
        if (page == kLightingView) {
            // Turned on by keyboard: the switch is a control Tab reaches.
            QWidget* lighting = main.Lighting().Control(kLightingSwitch);
            lighting->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(lighting->hasFocus());
            QTest::keyClick(lighting, Qt::Key_Space);
            QTRY_VERIFY(main.LightingView().ViewOn());
        } else if (page != kMainWindow) {
            Tarnix_DlgComposite& dialog = main.AssignmentDialog();
            dialog.SetTarget({kIndexA, 1058, false, QRect(100, 100, 30, 30)});
            QVERIFY(dialog.OnInitDialog());
            dialog.show();
            dialog.HandleCommand(page);
            window = &dialog;
        }
        int checked = 0;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->window() != window) continue;
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
            if (read == nullptr || !kButtonRoles.contains(read->role())) continue;
            ++checked;
            QVERIFY2(!read->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("%1 at %2,%3")
                                    .arg(QString::fromLatin1(widget->metaObject()->className()))
                                    .arg(widget->x())
                                    .arg(widget->y())));
        }
        QVERIFY(checked > 0);
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::AccessibilityTest)
#include "accessibility_test.moc"
