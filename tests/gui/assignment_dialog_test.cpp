// The key assignment dialog, its macro editor and recorder, opened from the main window on the
// simulator's keyboard in the test's own process. Keys arrive as X11 delivers them: the native
// scan code is the Linux input key code + 8.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "editors/composite_dialog.h"
#include "model/assignment_description.h"
#include "model/key_assignment.h"
#include "window_fixture.h"

namespace tarnix {

namespace {

// Drives the key assignment dialog from open to stored record and checks what OK, Cancel, undo and
// an unplug leave behind. Apart from the two placement tests, which call DialogPlaceNextTo
// directly, each test gets a simulator, a program and an open dialog from OpenFor. It then feeds
// the dialog native key events through SendKey or button ids through HandleCommand, and reads the
// result back from layer 0 of the configuration with RecordOf or from the ConfigStore itself. A
// choice reaches the record when OK is given, so checks made before that look at the pages' own
// state. The simulator has to outlive the program, and the dialog has to be shown before SendKey
// can reach its window.
constexpr int kKeyA = 1058;  // the key button of A, record index 30
constexpr int kIndexA = 30;
constexpr int kG1 = 1000;  // G1, record index 256
constexpr std::uint16_t kEvdevA = 30;
constexpr std::uint16_t kEvdevB = 48;
constexpr std::uint16_t kEvdevPrintScreen = 99;
constexpr std::uint16_t kEvdevLeftWindows = 125;
constexpr std::uint16_t kEvdevMute = 113;
constexpr std::uint16_t kEvdevEscape = 1;
constexpr std::uint16_t kEvdevLeftShift = 42;
constexpr std::uint16_t kEvdevEnter = 28;

// A key event as the X server delivers it.
void SendKey(QWidget& to, std::uint16_t evdev, bool press, bool autoRepeat = false) {
    // The Qt key is 0 and there is no modifier or text, so the native scan code alone tells which
    // key it is: A is 30 + 8 = 38. Tests of a chord such as Shift+Enter build their own event,
    // because they need the Qt key and the modifier as well.
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, 0, Qt::NoModifier, evdev + 8u, 0,
                    0, QString(), autoRepeat);
    // The capture takes key events where they arrive, at the window.
    QApplication::sendEvent(to.windowHandle(), &event);
}

// sendEvent delivers before it returns, so the capture has seen both the press and the release by
// the time this is done and a test can check the result on its next line.
void TypeKey(QWidget& to, std::uint16_t evdev) {
    SendKey(to, evdev, true);
    SendKey(to, evdev, false);
}

}  // namespace

// Qt Test runs the private slots: initTestCase once, init before each test function, then the
// tests in the order they are declared. The helpers above the slots section are plain members and
// are not run as tests.
class AssignmentDialogTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order, so the program goes before the simulator it was
    // started on. The dialog belongs to the program's window and is only pointed to here. A null
    // dialog means that opening failed, which is why tests check it first.
    struct Opened {
        std::unique_ptr<testing::InProcessSimulator> sim;
        std::unique_ptr<Program> program;
        Tarnix_DlgComposite* dialog = nullptr;
    };

    // The main window with the keyboard loaded and the dialog open for `controlId`.
    Opened OpenFor(int controlId, int recordIndex, bool macroOnly = false) {
        Opened opened;
        opened.sim = std::make_unique<testing::InProcessSimulator>();
        opened.program = Start(*opened.sim, true);
        // On failure an empty Opened is returned and the half-started program is torn down here.
        // QVERIFY can't be used in this function, since it returns without a value.
        if (!opened.program || !Loaded(*opened.program)) return {};
        Tarnix_DlgComposite& dialog = opened.program->window->AssignmentDialog();
        // The target is set before OnInitDialog, which sets the dialog up for it. It stays set
        // afterwards: tests that open the dialog again call OnInitDialog and show() without
        // another SetTarget.
        dialog.SetTarget({recordIndex, controlId, macroOnly, QRect(100, 100, 30, 30)});
        if (!dialog.OnInitDialog()) return {};
        // Showing the dialog also makes sure it has a native window. Without one, windowHandle()
        // is null and SendKey would have nothing to send to.
        dialog.show();
        opened.dialog = &dialog;
        return opened;
    }

  private slots:
    void initTestCase() { PrepareTestCase(); }

    // Runs once per test function, not once per round of a loop inside one.
    void init() { StartInEnglish(); }

    void aCapturedKeyIsStoredAndTheKeyItselfIsTheDefault() {
        // A key captured on itself is its default (the record keeps the code as its value).
        for (const auto& [evdev, expected] :
             {std::pair{kEvdevB, KeyAssignment{AssignKey, 0, 48, 0, 0}},
              std::pair{kEvdevA, KeyAssignment{AssignDefault, 0, 30, 0, 0}}}) {
            // Each round builds its own simulator and program. With B (48) the record becomes an
            // AssignKey of value 48; with A (30) on the A key the type is AssignDefault, yet the
            // value is 30 and not 0.
            Opened opened = OpenFor(kKeyA, kIndexA);
            QVERIFY(opened.dialog);
            SendKey(*opened.dialog, evdev, true);
            SendKey(*opened.dialog, evdev, true, true);  // held: repeats are not captured again
            SendKey(*opened.dialog, evdev, false);
            QCOMPARE(opened.dialog->Page(), int{AssignKey});
            opened.dialog->HandleCommand(Tarnix_DlgComposite::kOk);
            QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA), expected);
            // Expected in both rounds: storing the key on itself counts as a pending change too.
            QCOMPARE(opened.program->window->Session().PendingChanges(), true);
        }
    }

    void printScreenIsCapturedOnceAndMediaKeysAreLeftAlone() {
        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        KeyPage& keys = opened.dialog->Keys();
        SendKey(*opened.dialog, kEvdevPrintScreen, true);
        QCOMPARE(keys.CapturedCode(), KeyCode{0});  // its press is not the capture
        // The release is what captures this key: input code 99 gives key code 311. Mute, typed
        // next, must leave that 311 in place rather than replace or clear it.
        SendKey(*opened.dialog, kEvdevPrintScreen, false);
        QCOMPARE(keys.CapturedCode(), KeyCode{311});
        TypeKey(*opened.dialog, kEvdevMute);
        QCOMPARE(keys.CapturedCode(), KeyCode{311});
    }

    void theWindowsKeyIsCapturedBothWaysEvenInMouseMode() {
        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        KeyPage& keys = opened.dialog->Keys();
        keys.MouseChoiceBox().click();
        QVERIFY(keys.MouseMode());
        // Only a release is sent, with no press before it, so the capture may not depend on having
        // seen the press. Input code 125 becomes key code 347, although mouse mode is on.
        SendKey(*opened.dialog, kEvdevLeftWindows, false);
        QCOMPARE(keys.CapturedCode(), KeyCode{347});
        TypeKey(*opened.dialog, kEvdevB);  // mouse mode takes no other key
        QCOMPARE(keys.CapturedCode(), KeyCode{347});
        // A choice in the mouse list replaces the captured key: entry 1 is stored as 370, not as
        // the 347 captured before.
        keys.MouseList().setCurrentIndex(1);
        opened.dialog->HandleCommand(Tarnix_DlgComposite::kOk);
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA),
                 (KeyAssignment{AssignKey, 0, 370, 0, 0}));
    }

    void aGKeyThatGetsARecordedMacroCarriesItsCycleCount() {
        Opened opened = OpenFor(kG1, 256);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        dialog.HandleCommand(Tarnix_DlgComposite::kMacroTab);
        QCOMPARE(dialog.Page(), int{AssignMacro});
        MacroPage& macros = dialog.Macros();
        dialog.HandleCommand(MacroPage::kAdd);
        QCOMPARE(macros.ListBox().count(), 1);
        // The box is emptied first so that the typed digits make up the whole number. 300 is over
        // the limit and ends up as 255, the count the G key's record must carry in gKeyCode below.
        macros.CycleBox().setText(QString());
        QTest::keyClicks(&macros.CycleBox(), QStringLiteral("300"));
        QCOMPARE(macros.CycleBox().text(), QStringLiteral("255"));

        // Delay mode 0: every step's pause is 50 ms, the last one's 0.
        QVERIFY(!macros.DelayModeBox().isChecked());
        // The same command starts and stops recording, so each test that records sends it in pairs
        // unless it closes the dialog in between.
        dialog.HandleCommand(MacroPage::kRecord);
        QVERIFY(macros.Recording());
        SendKey(dialog, kEvdevA, true);
        SendKey(dialog, kEvdevA, true, true);
        SendKey(dialog, kEvdevA, true, true);
        SendKey(dialog, kEvdevA, false);
        TypeKey(dialog, kEvdevMute);  // goes on to the desktop, unrecorded
        dialog.HandleCommand(MacroPage::kRecord);
        // The span only views the rows and does not own them, so it is read here, before OK is
        // sent.
        const std::span<const MacroAction> steps = macros.List().Steps().Rows();
        QCOMPARE(steps.size(), std::size_t{2});
        // A step is delay, key code, then 0 for a press or 1 for a release. The two repeats add
        // nothing, so the held key gives two steps. Had Mute been recorded, the release of A would
        // no longer be the last step and its delay would be 50 instead of 0.
        QCOMPARE(steps[0], (MacroAction{50, 30, 0}));
        QCOMPARE(steps[1], (MacroAction{0, 30, 1}));

        dialog.HandleCommand(Tarnix_DlgComposite::kOk);
        const KeyAssignment record = RecordOf(*opened.program->window, 0, 256);
        QCOMPARE(record.type, std::uint16_t{AssignMacro});
        QCOMPARE(record.gKeyCode, std::uint16_t{255});
        ConfigStore& store = opened.program->window->Session().Store();
        // Held to the end of the test. The lock is declared after the opened program and so is
        // released before the program that owns the store is destroyed.
        std::lock_guard lock(store.ConfigLock());
        QCOMPARE(store.Config().macros.size(), std::size_t{1});
        // The key's record refers to the macro by its id, not by its position in the list.
        QCOMPARE(record.value, std::uint32_t{store.Config().macros[0].id});
        QCOMPARE(store.Config().macros[0].actionCount, std::uint16_t{2});
    }

    void aTypedDelayIsRoundedAndCappedWithAMessage() {
        Opened opened = OpenFor(kG1, 256);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        dialog.HandleCommand(Tarnix_DlgComposite::kMacroTab);
        dialog.HandleCommand(MacroPage::kAdd);
        MacroPage& macros = dialog.Macros();
        dialog.HandleCommand(MacroPage::kRecord);
        TypeKey(dialog, kEvdevA);
        dialog.HandleCommand(MacroPage::kRecord);
        QTableWidget& steps = macros.StepList();
        // 12345 is stored as 12340 with no message; 50000 is over the limit, so it is stored as
        // 40000 and the user is told. Both rounds edit the same first step.
        for (const auto& [typed, stored, told] :
             {std::tuple{"12345", 12340u, false}, std::tuple{"50000", 40000u, true}}) {
            // The prompt keeps what it showed in earlier rounds, so only growth in this round
            // counts as a message.
            const std::size_t shownBefore = opened.program->prompt.Shown().size();
            // Emitting the signal stands for a click on the delay cell, column 2, which puts a
            // line edit into the cell. EndEdit then commits its text to the step and to the cell's
            // item, and both are compared.
            emit steps.cellClicked(0, 2);
            auto* editor = qobject_cast<QLineEdit*>(steps.cellWidget(0, 2));
            QVERIFY(editor != nullptr);
            editor->setText(QString::fromLatin1(typed));
            macros.EndEdit();
            QCOMPARE(macros.List().Steps().Rows()[0].delay, stored);
            QCOMPARE(steps.item(0, 2)->text(), QString::number(stored));
            QCOMPARE(opened.program->prompt.Shown().size() > shownBefore, told);
        }
    }

    void aTypedNameRenamesTheMacroWhenCommittedAndChoosingAnotherDoesNot() {
        Opened opened = OpenFor(kG1, 256);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        dialog.HandleCommand(Tarnix_DlgComposite::kMacroTab);
        dialog.HandleCommand(MacroPage::kAdd);
        // The macro added last becomes the current one, so the names typed below go to index 1 and
        // index 0 must keep its own.
        dialog.HandleCommand(MacroPage::kAdd);
        MacroPage& macros = dialog.Macros();
        QLineEdit& name = *macros.ListBox().lineEdit();
        // Typed letter by letter, a name that begins as another macro's does ("M" of "Macro1")
        // is kept: the rename rule runs when the name is committed.
        name.selectAll();
        QTest::keyClicks(&name, QStringLiteral("Mail"));
        QTest::keyClick(&name, Qt::Key_Return);
        QCOMPARE(macros.List().Macros()[1].Name(), std::u16string_view(u"Mail"));
        name.selectAll();
        QTest::keyClicks(&name, QStringLiteral("Zed"));
        // "Zed" was typed without Return, so this command has to commit it. The second one only
        // ends the recording that the first began.
        dialog.HandleCommand(MacroPage::kRecord);  // a skin button commits the name too
        dialog.HandleCommand(MacroPage::kRecord);
        QCOMPARE(macros.List().Macros()[1].Name(), std::u16string_view(u"Zed"));
        // A copy of the name, so that the comparison after the switch is against the old text and
        // not a view of whatever the macro is called by then.
        const std::u16string first(macros.List().Macros()[0].Name());
        macros.ListBox().setCurrentIndex(0);
        // QComboBox sends activated only when the user picks an entry, not for setCurrentIndex, so
        // it is emitted by hand. The switch also changes the text in the line edit, and that must
        // not count as a rename of either macro.
        emit macros.ListBox().activated(0);
        QCOMPARE(macros.List().Current(), std::optional(0));
        QCOMPARE(macros.List().Macros()[0].Name(), std::u16string_view(first));
        QCOMPARE(macros.List().Macros()[1].Name(), std::u16string_view(u"Zed"));
    }

    void theDialogOpensWhereItFitsBesideTheKey() {
        const QRect screen(0, 0, 1920, 1080);
        const QSize dialog(640, 440);
        // The dialog's corner goes to the key's lower right: 100 + 30 = 130 on both axes. Where
        // that would run off the screen, the dialog ends at the key's near edge instead: 1880 -
        // 640 = 1240 and 1040 - 440 = 600. The axes are decided apart, as the two mixed cases
        // show.
        QCOMPARE(DialogPlaceNextTo(QRect(100, 100, 30, 30), dialog, screen), QPoint(130, 130));
        QCOMPARE(DialogPlaceNextTo(QRect(1880, 1040, 30, 30), dialog, screen), QPoint(1240, 600));
        QCOMPARE(DialogPlaceNextTo(QRect(100, 1040, 30, 30), dialog, screen), QPoint(130, 600));
        QCOMPARE(DialogPlaceNextTo(QRect(1880, 100, 30, 30), dialog, screen), QPoint(1240, 130));
        // A key as large as the screen leaves no room on any side; the result is then the point
        // just past its lower right corner.
        QCOMPARE(DialogPlaceNextTo(QRect(0, 0, 1920, 1080), dialog, screen), QPoint(1920, 1080));
    }

    // Keys all over the screen, on screens large and small: wherever there is room for the
    // dialog beside the key, it opens on the screen and leaves the key in view.
    void theDialogNeverCoversTheKeyWhereThereIsRoomBesideIt() {
        const QSize dialog(640, 440);
        // The third screen starts away from the origin and has a negative top, so placement must
        // work from the screen's own edges. The last is barely larger than the dialog: there is
        // never room above or below, and of the columns tried only x = 0, 17, 646 and 663 have
        // room beside the key.
        for (const QRect& screen : {QRect(0, 0, 1920, 1080), QRect(0, 0, 1024, 768),
                                    QRect(1920, -200, 800, 1280), QRect(0, 0, 700, 460)}) {
            // QRect::right() is left + width - 1, so the 1 is added back to let a key touch the
            // screen's edge. The same holds for bottom().
            for (int x = screen.left(); x + 30 <= screen.right() + 1; x += 17) {
                for (int y = screen.top(); y + 30 <= screen.bottom() + 1; y += 13) {
                    const QRect key(x, y, 30, 30);
                    // Both right() values are one short, so the difference is the exact number of
                    // free pixels: on the 1920 wide screen a key at x = 1250 gives 1919 - 1279 =
                    // 640, which just fits. Room to the side is of use only if the screen is also
                    // as high as the dialog.
                    const bool besideRoom = (screen.right() - key.right() >= dialog.width() ||
                                             key.left() - screen.left() >= dialog.width()) &&
                                            screen.height() >= dialog.height();
                    const bool aboveOrBelowRoom =
                        (screen.bottom() - key.bottom() >= dialog.height() ||
                         key.top() - screen.top() >= dialog.height()) &&
                        screen.width() >= dialog.width();
                    // With neither kind of room the dialog has to cover the key or leave the
                    // screen, so nothing is asked of the placement there.
                    if (!besideRoom && !aboveOrBelowRoom) continue;
                    const QRect placed(DialogPlaceNextTo(key, dialog, screen), dialog);
                    QVERIFY2(screen.contains(placed) && !placed.intersects(key),
                             qPrintable(QStringLiteral("key at %1,%2 on a %3x%4 screen")
                                            .arg(x)
                                            .arg(y)
                                            .arg(screen.width())
                                            .arg(screen.height())));
                }
            }
        }
    }

    // On Wayland the compositor keeps its shortcuts: the key page and the recorder say so.
    void theKeyPageAndTheRecorderSayWhichKeysTheDesktopKeepsOnWaylandOnly() {
        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        QLabel& note = dialog.Keys().KeptKeysNote();
        const QString kept =
            QString::fromStdString(opened.program->language.Text("KEY_WAYLAND_KEPT_KEYS"));
        QVERIFY(!note.isVisible());  // the offscreen platform keeps no keys

        // Turns the note on by hand, since the platform the test runs on does not call for it.
        dialog.SetKeptKeysNote(true);
        QVERIFY(note.isVisible());
        QCOMPARE(note.text(), kept);
        // In the page, clear of its other controls.
        QVERIFY(dialog.rect().contains(note.geometry()));
        for (const QWidget* control : {static_cast<QWidget*>(&dialog.Keys().MouseList()),
                                       static_cast<QWidget*>(&dialog.Keys().KeyBox())})
            QVERIFY(!note.geometry().intersects(control->geometry()));

        dialog.HandleCommand(Tarnix_DlgComposite::kMacroTab);
        QVERIFY(!note.isVisible());
        dialog.HandleCommand(MacroPage::kAdd);
        CPngButton& record = *dialog.Button(MacroPage::kRecord);
        // The command toggles, so the first round checks the button's tooltip while recording and
        // the second after it has stopped. The text must end with the note in both states.
        for (bool recording : {true, false}) {
            dialog.HandleCommand(MacroPage::kRecord);
            QCOMPARE(dialog.Macros().Recording(), recording);
            QVERIFY2(record.ToolTipText().endsWith(kept), qPrintable(record.ToolTipText()));
        }
    }

    void whileTheDialogIsOpenTheProfileStaysAndAnUnplugCancelsIt() {
        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        CTarnixDlg& window = *opened.program->window;
        // Leaves a captured key that has not been confirmed, so the last check shows that the
        // unplug drops it instead of storing it.
        TypeKey(*opened.dialog, kEvdevB);
        // The switch is refused with a prompt and profile 0 stays active, so the open dialog keeps
        // working on the profile it was opened for.
        window.HandleCommand(control::kProfile2);
        QCOMPARE(opened.program->prompt.Shown().back(),
                 opened.program->language.Text("PROFILE_SEELCT_PROMPT2"));
        QCOMPARE(window.Session().Device().activeProfile, 0);

        opened.sim->Control("unplug");
        // The unplug reaches the window through the event loop, so the check is retried while
        // events are processed.
        QTRY_VERIFY(!opened.dialog->isVisible());
        QVERIFY(!opened.dialog->IsOpen());
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA), KeyAssignment{});
    }

    void undoAndRedoTakeAnAssignmentBackAndForth() {
        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        CTarnixDlg& window = *opened.program->window;
        TypeKey(*opened.dialog, kEvdevB);
        opened.dialog->HandleCommand(Tarnix_DlgComposite::kOk);
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA).value, 48u);
        // The key's button is selected while the key has an assignment, so it has to follow each
        // undo and redo along with the record.
        QVERIFY(window.Keyboard().Button(kKeyA)->Selected());
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA), KeyAssignment{});
        QVERIFY(!window.Keyboard().Button(kKeyA)->Selected());
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA).value, 48u);
        QVERIFY(window.Keyboard().Button(kKeyA)->Selected());

        // Apply ends the history.
        window.HandleCommand(control::kApply);
        // Apply finishes later, so the test waits until nothing is pending. Ctrl+Z must then leave
        // the 48 alone, where before Apply it took it back.
        QTRY_VERIFY(!window.Session().PendingChanges());
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA).value, 48u);
    }

    void macroOnlyModeOffersTheMacroPageAlone() {
        // G9: its record index is 256 + 8 = 264, counting on from G1.
        Opened opened = OpenFor(1143, 264, true);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        QCOMPARE(dialog.Page(), int{AssignMacro});
        for (int id : {Tarnix_DlgComposite::kKeyTab, Tarnix_DlgComposite::kMediaTab,
                       Tarnix_DlgComposite::kFunctionTab, Tarnix_DlgComposite::kClear}) {
            QVERIFY(!dialog.Button(id)->isEnabled());
        }
        // With no macro the key keeps its default.
        dialog.HandleCommand(Tarnix_DlgComposite::kOk);
        QCOMPARE(RecordOf(*opened.program->window, 0, 264).type, std::uint16_t{AssignDefault});

        // A macro made (or only looked at) changes no key until "play on G9" is ticked; once
        // ticked it shows ticked, and unticked the key goes back to its default.
        const auto reopenAndAdd = [&](bool add) {
            // A failed QVERIFY in here returns from the lambda only; the test function itself goes
            // on.
            QVERIFY(dialog.OnInitDialog());
            dialog.show();
            if (add) dialog.HandleCommand(MacroPage::kAdd);
        };
        reopenAndAdd(true);
        QVERIFY(dialog.PlayOnKeyBox().isVisible() && !dialog.PlayOnKeyBox().isChecked());
        dialog.HandleCommand(Tarnix_DlgComposite::kOk);
        QCOMPARE(RecordOf(*opened.program->window, 0, 264).type, std::uint16_t{AssignDefault});
        // OK keeps the new macro in the configuration even though no key plays it.
        QCOMPARE(opened.program->window->Session().Store().Config().macros.size(), std::size_t{1});
        reopenAndAdd(false);
        dialog.PlayOnKeyBox().click();
        dialog.HandleCommand(Tarnix_DlgComposite::kOk);
        QCOMPARE(RecordOf(*opened.program->window, 0, 264).type, std::uint16_t{AssignMacro});
        reopenAndAdd(false);
        QVERIFY(dialog.PlayOnKeyBox().isChecked());
        // A click toggles the box. Since the dialog reopened with it ticked from the stored
        // record, this click unticks it and OK puts the default back.
        dialog.PlayOnKeyBox().click();
        dialog.HandleCommand(Tarnix_DlgComposite::kOk);
        QCOMPARE(RecordOf(*opened.program->window, 0, 264).type, std::uint16_t{AssignDefault});
    }

    void escapeIsAKeyAndShiftEscapeCancels() {
        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        QVERIFY(!dialog.Keys().MouseMode());
        TypeKey(dialog, kEvdevEscape);
        QVERIFY2(dialog.isVisible(), "Escape is captured, not taken as Cancel");
        QCOMPARE(dialog.Keys().CapturedCode(), KeyCode{1});  // Esc
        // Unlike SendKey, this event carries the Qt key and the Shift modifier, which tell the
        // chord from a plain Escape. Cancel also drops the Escape captured just before, so the
        // record stays empty.
        QKeyEvent shiftEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier,
                              kEvdevEscape + 8u, 0, 0);
        QApplication::sendEvent(dialog.windowHandle(), &shiftEscape);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA), KeyAssignment{});

        // On a page without capture too.
        QVERIFY(dialog.OnInitDialog());
        dialog.show();
        dialog.HandleCommand(Tarnix_DlgComposite::kMediaTab);
        // The media page captures no keys, so here the events go to the dialog widget itself and
        // not to its window.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY2(dialog.isVisible(), "Escape alone closes nothing");
        QTest::keyClick(&dialog, Qt::Key_Escape, Qt::ShiftModifier);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA), KeyAssignment{});
    }

    // Shift+Enter is OK by keyboard: the Shift pressed on its way is not taken as the key, so the
    // key chosen before it is stored, or the key keeps the record it had when none was chosen.
    void shiftEnterIsOkAndKeepsTheKeyChosenBeforeIt() {
        const KeyAssignment disabled{AssignDisabled, 0, 0, 0, 0};
        for (const auto& [had, typed, expected] :
             {std::tuple{KeyAssignment{}, std::optional(kEvdevB),
                         KeyAssignment{AssignKey, 0, 48, 0, 0}},
              std::tuple{KeyAssignment{}, std::optional<std::uint16_t>(), KeyAssignment{}},
              std::tuple{disabled, std::optional<std::uint16_t>(), disabled}}) {
            Opened opened = OpenFor(kKeyA, kIndexA);
            QVERIFY(opened.dialog);
            Tarnix_DlgComposite& dialog = *opened.dialog;
            {
                // Puts the starting record straight into layer 0. The braces release the lock
                // before the dialog is opened again.
                ConfigStore& store = opened.program->window->Session().Store();
                std::lock_guard lock(store.ConfigLock());
                LayerOf(store.Config().Table(), 0)[kIndexA] = had;
            }
            QVERIFY(dialog.OnInitDialog());  // opened again on the record it now has
            dialog.show();
            if (typed) TypeKey(dialog, *typed);
            // The Shift press overwrites the captured code, and the chord has to undo that. In the
            // first round the code goes from 48 to 42, and OK must still store 48. In the other
            // two nothing was chosen, so the empty or disabled record must come through unchanged.
            SendKey(dialog, kEvdevLeftShift, true);
            QCOMPARE(dialog.Keys().CapturedCode(), KeyCode{42});  // a Shift alone is a key
            QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier,
                                 kEvdevEnter + 8u, 0, 0);
            QApplication::sendEvent(dialog.windowHandle(), &shiftEnter);
            QTRY_VERIFY(!dialog.isVisible());
            QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA), expected);
        }
    }

    // While a macro records, the chord's Shift is recorded on its way down; OK takes it back.
    void shiftEnterWhileRecordingLeavesTheChordsShiftOutOfTheMacro() {
        Opened opened = OpenFor(kG1, 256);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        dialog.HandleCommand(Tarnix_DlgComposite::kMacroTab);
        dialog.HandleCommand(MacroPage::kAdd);
        dialog.HandleCommand(MacroPage::kRecord);
        TypeKey(dialog, kEvdevA);
        SendKey(dialog, kEvdevLeftShift, true);
        // Press of A, release of A, press of Shift. OK ends the recording and removes the third,
        // so the stored macro has two actions.
        QCOMPARE(dialog.Macros().List().Steps().Count(), 3);
        QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, kEvdevEnter + 8u,
                             0, 0);
        QApplication::sendEvent(dialog.windowHandle(), &shiftEnter);
        QTRY_VERIFY(!dialog.isVisible());
        ConfigStore& store = opened.program->window->Session().Store();
        std::lock_guard lock(store.ConfigLock());
        QCOMPARE(store.Config().macros.size(), std::size_t{1});
        QCOMPARE(store.Config().macros[0].actionCount, std::uint16_t{2});
    }

    // The heading says which key OK changes; the play count's label shows only beside its box.
    void theHeadingNamesTheKeyAndThePlayCountLabelGoesWithItsBox() {
        for (const auto& [controlId, index, macroOnly, heading] :
             {std::tuple{kKeyA, kIndexA, false, "Assign key: A"},
              std::tuple{kG1, 256, false, "Assign key: G1"},
              std::tuple{1143, 264, true, "Macro editor: G9"}}) {
            Opened opened = OpenFor(controlId, index, macroOnly);
            QVERIFY(opened.dialog);
            QCOMPARE(opened.dialog->windowTitle(), QString::fromLatin1(heading));
            opened.dialog->HandleCommand(Tarnix_DlgComposite::kCancel);
        }

        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        Tarnix_DlgComposite& dialog = *opened.dialog;
        MacroPage& macros = dialog.Macros();
        // The key tab comes twice, so that the box and its label are also checked for going away
        // again after the macro page has shown them.
        for (int tab : {Tarnix_DlgComposite::kKeyTab, Tarnix_DlgComposite::kMediaTab,
                        Tarnix_DlgComposite::kFunctionTab, Tarnix_DlgComposite::kMacroTab,
                        Tarnix_DlgComposite::kKeyTab}) {
            dialog.HandleCommand(tab);
            const bool macroPage = tab == Tarnix_DlgComposite::kMacroTab;
            QCOMPARE(macros.CycleBox().isVisible(), macroPage);
            QCOMPARE(macros.CycleLabel().isVisible(), macroPage);
        }
    }

    // However many rows the list holds, the bottom one on show is never cut in half.
    void theStepListShowsWholeRows() {
        Opened opened = OpenFor(kG1, 256);
        QVERIFY(opened.dialog);
        opened.dialog->HandleCommand(Tarnix_DlgComposite::kMacroTab);
        const QTableWidget& steps = opened.dialog->Macros().StepList();
        const int row = steps.verticalHeader()->defaultSectionSize();
        // A row has to be taller than a line of text. The viewport's height must then be an exact
        // multiple of the row height, which holds or fails with the list still empty, as it is
        // here.
        QVERIFY(row > steps.fontMetrics().height());
        QCOMPARE(steps.viewport()->height() % row, 0);
    }

    void clearOnAMacroKeyStoresTheDefault() {
        Opened opened = OpenFor(kKeyA, kIndexA);
        QVERIFY(opened.dialog);
        opened.dialog->HandleCommand(Tarnix_DlgComposite::kMediaTab);
        // The position in the list is the stored value: entry 3 gives an AssignMedia record of
        // value 3.
        opened.dialog->MediaList().setCurrentIndex(3);
        opened.dialog->HandleCommand(Tarnix_DlgComposite::kOk);
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA),
                 (KeyAssignment{AssignMedia, 0, 3, 0, 0}));

        Tarnix_DlgComposite& dialog = *opened.dialog;
        // Opened again, the dialog takes its page and its list entry from the stored record.
        QVERIFY(dialog.OnInitDialog());
        dialog.show();
        QCOMPARE(dialog.Page(), int{AssignMedia});
        QCOMPARE(dialog.MediaList().currentIndex(), 3);
        dialog.HandleCommand(Tarnix_DlgComposite::kClear);
        QCOMPARE(dialog.Page(), int{AssignDefault});
        dialog.HandleCommand(Tarnix_DlgComposite::kOk);
        // Clear stores a wholly empty record, unlike capturing a key on itself, which is also a
        // default but keeps the key's code as its value.
        QCOMPARE(RecordOf(*opened.program->window, 0, kIndexA), KeyAssignment{});
    }
};

}  // namespace tarnix

// Makes the QApplication the widgets need and runs the test class. The .moc file has to be
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tarnix::AssignmentDialogTest)
#include "assignment_dialog_test.moc"
