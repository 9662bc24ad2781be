// The lighting view of the main window against the simulated keyboard: what each control writes,
// byte for byte, the per-key colours, the view switch and the preview on the key buttons.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "editors/composite_dialog.h"
#include "lighting/lighting_record.h"
#include "lighting/profile_settings.h"
#include "model/key_button_table.h"
#include "ui/text/text_format.h"
#include "window_fixture.h"

namespace tarnix {
namespace {

// One settings or key colour write the keyboard received.
struct Write {
    int command;
    // Where the bytes go. Settings and key colours are told apart by the command, so the same
    // number can mean two places.
    int address;
    std::vector<std::uint8_t> bytes;
    // Compares all three members, which lets a test compare whole lists of writes with ==.
    bool operator==(const Write&) const = default;
};

// Turns pairs of hex digits into bytes, so "ff10" gives 255 and 16. A single digit left at the end
// is dropped, and std::stoi throws if a pair does not start with a hex digit.
std::vector<std::uint8_t> BytesOf(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

// The writes among the requests (commands 6 and 17), and the batch markers around them as
// commands 1 and 2 with no bytes.
std::vector<Write> Writes(const testing::InProcessSimulator& sim) {
    std::vector<Write> writes;
    for (const std::string& line : sim.Requests()) {
        const std::vector<std::uint8_t> report = BytesOf(line);
        // Byte 3 of a request holds the command. Requests with other commands, such as reads, are
        // passed over.
        const int command = report[3];
        if (command == 1 || command == 2) {
            writes.push_back({command, 0, {}});
        } else if (command == 6 || command == 17) {
            // Byte 4 is the number of data bytes, bytes 5 and 6 are the address with the low byte
            // first, and the data starts at byte 8. With 0 and 2 in bytes 5 and 6 the address is 2
            // << 8 = 512.
            const int length = report[4];
            writes.push_back({command,
                              report[5] | report[6] << 8,
                              {report.begin() + 8, report.begin() + 8 + length}});
        }
    }
    return writes;
}

// The markers have address 0 and no bytes, just as Writes() records them, so that they compare
// equal.
const Write kBegin{1, 0, {}};
const Write kEnd{2, 0, {}};

}  // namespace

// The tests start a simulated keyboard and the program, work the controls, and compare the
// requests and the stored bytes. The simulator is declared before the program, so the program is
// destroyed first and does not outlive the keyboard it talks to. The controls are often driven by
// emitting their signals, which needs no visible window.
class LightingViewTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

    // Starts the program on `sim` and waits until the lighting view knows the keyboard's modes
    // with the button of `profile` selected.
    std::unique_ptr<Program> StartLoaded(testing::InProcessSimulator& sim, int profile = 0) {
        auto program = Start(sim, true);
        if (!program) return nullptr;
        CTarnixDlg& window = *program->window;
        // All three conditions are needed: the right profile button is selected, the modes have
        // arrived, and the picture that switches the view is shown. If they are not met in time
        // the result is null, which the caller's QVERIFY(program) turns into a failure. Profiles
        // count from 0, so 2 means the third button.
        if (!QTest::qWaitFor([&] {
                return window.Button(control::kProfile1 + profile)->Selected() &&
                       window.Lighting().ModeList().count() > 0 &&
                       !window.Lighting().Control(1167)->isHidden();
            })) {
            return nullptr;
        }
        return program;
    }

    // Emits the signal itself instead of sending a mouse event, so it works whether or not the
    // window is on screen.
    static void ClickPicture(CTarnixDlg& window, int id) {
        emit window.Lighting().As<SkinPicture>(id)->Clicked();
    }

    // Picture 1167 toggles the view, so a click while the view is on would turn it off. The check
    // makes the call harmless in that case.
    static void TurnViewOn(CTarnixDlg& window) {
        if (!window.LightingView().ViewOn()) ClickPicture(window, 1167);
    }

    // Chooses `mode` in the mode list as the user does.
    static bool ChooseMode(CTarnixDlg& window, int mode) {
        // The list is addressed by index and not by mode number: with modes 1, 20 and 4 offered,
        // mode 4 is index 2. A mode that is not offered returns false before the list is touched.
        const std::vector<int> offered = window.LightingView().State().Modes();
        const auto at = std::find(offered.begin(), offered.end(), mode);
        if (at == offered.end()) return false;
        const int index = static_cast<int>(at - offered.begin());
        QComboBox& modes = window.Lighting().ModeList();
        modes.setCurrentIndex(index);
        // Setting the index from code does not make Qt send activated, which is reserved for
        // choices by the user, so it is emitted here.
        emit modes.activated(index);
        return true;
    }

    static QString TextOf(Program& program, const char* key, int languageIndex) {
        return QString::fromStdString(program.language.GetLangText(key, languageIndex));
    }

    // Waits until the keyboard received exactly `expected` writes since the last clear.
    static bool Received(const testing::InProcessSimulator& sim,
                         const std::vector<Write>& expected) {
        // The result of the wait is dropped on purpose: the comparison below decides, and it can
        // print what did arrive. For an empty expected list the condition holds at once, and the
        // pause after it is the whole test for silence.
        static_cast<void>(
            QTest::qWaitFor([&] { return Writes(sim).size() >= expected.size(); }, 3000));
        QTest::qWait(30);  // nothing more follows
        // Read again after the pause, so a surplus write that arrived late makes the lists differ.
        const std::vector<Write> writes = Writes(sim);
        if (writes == expected) return true;
        for (const Write& write : writes) {
            std::string bytes;
            for (const std::uint8_t byte : write.bytes)
                bytes += " " + std::to_string(byte);
            qWarning("received command %d at %d:%s", write.command, write.address, bytes.c_str());
        }
        return false;
    }

  private slots:
    // Qt Test runs this once before the first test, and init() before each test.
    void initTestCase() { PrepareTestCase(); }
    void init() { StartInEnglish(); }

    void modesAreListedInSlotOrderByTheirNames() {
        // The numbers are deliberately not in rising order, so a list sorted by mode number would
        // fail.
        testing::InProcessSimulator sim({"--modes", "3,20,7"});
        auto program = StartLoaded(sim);
        QVERIFY(program);
        QComboBox& modes = program->window->Lighting().ModeList();
        QCOMPARE(modes.count(), 3);
        for (int i = 0; i < 3; ++i) {
            const char* number[] = {"3", "20", "7"};
            QCOMPARE(modes.itemText(i), QString::fromStdString(program->language.GetLangModeText(
                                            number[i], program->language.GetLanguageIndex())));
        }
        QVERIFY2(modes.isHidden(), "the view starts off");
    }

    // Walks through the controls of one session. The requests are cleared before each step so that
    // only the writes of that step are compared, and the record read at the end must hold the sum
    // of all of them.
    void eachControlWritesItsBytesAtOnce() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        TurnViewOn(window);
        QVERIFY(window.LightingView().ViewOn());
        QVERIFY(!window.Lighting().ModeList().isHidden());

        ClearRequests(sim);
        QVERIFY(ChooseMode(window, 4));
        // The mode is the byte at address 0. Each change goes out between a begin and an end
        // marker.
        QVERIFY(Received(sim, {kBegin, {6, 0, {4}}, kEnd}));
        QVERIFY(window.Lighting().Control(1155)->isHidden());

        ClearRequests(sim);
        QVERIFY(ChooseMode(window, 1));
        // Mode 1 brings a second write: the byte at address 4, which switches between many colours
        // and one, is set to 1.
        QVERIFY(Received(sim, {kBegin, {6, 0, {1}}, {6, 4, {1}}, kEnd}));
        QVERIFY(!window.Lighting().Control(1155)->isHidden());
        QVERIFY(!window.Lighting().Control(1149)->isHidden());

        auto* speed = window.Lighting().As<PictureSlider>(1179);
        // The slider runs against the stored value, which is 5 minus the position: position 0
        // writes 5, position 2 writes 3 and position 5 writes 0.
        for (const auto& [position, value] : {std::pair{0, 5}, {2, 3}, {5, 0}}) {
            ClearRequests(sim);
            emit speed->Moved(position);
            QVERIFY(Received(sim, {kBegin, {6, 2, {static_cast<std::uint8_t>(value)}}, kEnd}));
        }
        ClearRequests(sim);
        // The loop ended on position 5, so the stored speed is already 0.
        emit speed->Moved(5);
        QVERIFY2(Received(sim, {}), "the speed it has is not written again");

        ClearRequests(sim);
        ClickPicture(window, 1149);
        QVERIFY(Received(sim, {kBegin, {6, 3, {255}}, kEnd}));
        ClearRequests(sim);
        emit window.Lighting().As<ColourButton>(1155)->ColourPicked(QColor(0, 0, 255));
        // Picking a colour writes four bytes from address 4 on: 0 for one colour instead of many,
        // then red, green and blue.
        QVERIFY(Received(sim, {kBegin, {6, 4, {0, 0, 0, 255}}, kEnd}));
        // Qt keeps pixmaps loaded from files in QPixmapCache, so loading the same file again gives
        // the same cache key. Equal keys therefore show that the control has this very picture,
        // without comparing pixels.
        QCOMPARE(
            window.Lighting().As<SkinPicture>(1156)->Picture().cacheKey(),
            QPixmap(QString::fromStdString(program->paths.skinFolder + "sjsup.bmp")).cacheKey());
        // The steps above left mode 1, speed 0, 255 from picture 1149, the 0 for one colour and
        // the blue components. The 4 in byte 1 is the brightness, which no step touched.
        const std::vector<std::uint8_t> record = sim.Dump("lighting 0");
        QCOMPARE(std::vector<std::uint8_t>(record.begin(), record.begin() + 8),
                 (std::vector<std::uint8_t>{1, 4, 0, 255, 0, 0, 0, 255}));
    }

    void theThirdProfilesReportRateIsWrittenAtAddress99() {
        testing::InProcessSimulator sim({"--profile", "2"});
        auto program = StartLoaded(sim, 2);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        QCOMPARE(window.LightingView().PageProfile(), 2);
        ClearRequests(sim);
        window.HandleCommand(1169);
        // The byte written at address 99 is read back below as byte 15 of the third profile's
        // record, which puts the start of that record at 84.
        QVERIFY(Received(sim, {kBegin, {6, 99, {2}}, kEnd}));
        // The buttons exclude each other, so selecting level 2 must leave level 0 unselected.
        QVERIFY(window.Lighting().ReportRateButton(2)->Selected());
        QVERIFY(!window.Lighting().ReportRateButton(0)->Selected());
        QCOMPARE(sim.Dump("lighting 2")[15], 2);
    }

    void aModeWithoutControlsWritesNothingAndEmptiesTheView() {
        testing::InProcessSimulator sim({"--modes", "1,19,20"});
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        TurnViewOn(window);
        ClearRequests(sim);
        QVERIFY(ChooseMode(window, 19));
        // Not even the mode byte is written, although the mode can be chosen from the list.
        QVERIFY(Received(sim, {}));
        for (int id : {1146, 1172, 1178, 1155, 1149})
            QVERIFY2(window.Lighting().Control(id)->isHidden(), std::to_string(id).c_str());
    }

    void paintingAKeyWritesItsThreeBytesAndItsSettingsLine() {
        testing::InProcessSimulator sim({"--profile", "1"});
        // Profile 2 paints blue with the paint colour in its colour layout 2.
        const ProfileSettingsFiles files(Folder() + "paint/", "");
        std::filesystem::create_directories(Folder() + "paint");
        // The files must be in place before the program starts, since it takes the layout and its
        // colours from them. Profile numbers count from 0 here too, so 1 is profile 2.
        files.WritePresentMode(1, 2);
        files.WriteLayoutTools(1, 2, {0, MakeColour(0, 255, 0), MakeColour(0, 0, 255)});
        // The last argument names the same folder that the settings were written to above.
        // StartLoaded() takes no folder, so this test does its own waiting.
        auto program = Start(sim, true, "paint");
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        QVERIFY(QTest::qWaitFor([&] { return window.Button(control::kProfile2)->Selected(); }));
        QVERIFY(QTest::qWaitFor([&] { return window.Lighting().ModeList().count() > 0; }));
        TurnViewOn(window);
        QVERIFY(ChooseMode(window, 20));
        QVERIFY(!window.Lighting().LayoutList().isHidden());
        // Layout 2 was stored as the present one, so the list must come up on it without a choice
        // by the user.
        QCOMPARE(window.Lighting().LayoutList().currentIndex(), 2);

        ClearRequests(sim);
        const KeyButton& key = KeyButtonTable()[0];  // A, the one key the test skin places
        window.HandleCommand(key.controlId);
        // A key takes three bytes, red, green and blue, so a key at position 10 would start at
        // byte 30.
        const int at = key.keyPosition * 3;
        // In the keyboard's address space the colours of the second profile start at 512, so
        // position 10 would be written at 542. The dump read next covers one profile only and is
        // indexed without the 512.
        QVERIFY(Received(sim, {kBegin, {17, 512 + at, {0, 0, 255}}, kEnd}));
        // The third byte of the key is its blue component.
        QCOMPARE(sim.Dump("colors 1")[static_cast<std::size_t>(at + 2)], 255);
        QVERIFY(window.Keyboard().Button(key.controlId)->Outline());
        const KeyColour stored = files.ReadKeyColor(1, 2, key.keyPosition);
        QCOMPARE(stored.colour, MakeColour(0, 0, 255));
        // A painted key has a colour of its own and no longer follows the base colour.
        QVERIFY(!stored.follow);

        // The base colour it has already: nothing. Another: the tools and one full send.
        auto* base = window.Lighting().As<ColourButton>(1162);
        ClearRequests(sim);
        emit base->ColourPicked(QColor(0, 255, 0));
        QVERIFY(Received(sim, {}));
        emit base->ColourPicked(QColor(10, 20, 30));
        const unsigned keys = window.Session().Device().keyCount;
        // The count is the two markers and keys / 18 + 1 writes of colours. With 104 keys, for
        // instance, that is 5 + 3 = 8.
        QVERIFY(QTest::qWaitFor([&] { return Writes(sim).size() == keys / 18 + 3; }));
        QCOMPARE(files.ReadLayoutTools(1, 2).base, MakeColour(10, 20, 30));
    }

    void theViewStaysOffWhenTheProfileCannotBeSelectedAgain() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        const KeyButton& key = KeyButtonTable()[0];
        Tarnix_DlgComposite& dialog = window.AssignmentDialog();
        // The dialog is modal: the view is switched while it is open, then it is cancelled.
        QTimer::singleShot(50, &dialog, [&] {
            // Runs inside the dialog's own event loop. The click asks for the view while the
            // assignment is still being edited.
            ClickPicture(window, 1167);
            dialog.HandleCommand(Tarnix_DlgComposite::kCancel);
        });
        // Open() returns only after the dialog is closed, so the timer that cancels it has to be
        // set before this call.
        dialog.Open({RecordIndexOf(key), key.controlId, false, {}});
        QVERIFY(!window.LightingView().ViewOn());
        QVERIFY(window.Lighting().ModeList().isHidden());
        // The steps are called directly, so the result does not depend on whether the preview
        // timer runs.
        for (int i = 0; i < 5; ++i)
            window.LightingView().PreviewStep();
        QVERIFY2(!window.Keyboard().Button(KeyButtonTable()[0].controlId)->Outline(),
                 "no preview on a hidden view");
    }

    void thePreviewRunsOnTheKeysOnlyWhileTheViewIsOn() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        // Looks at all keys in the table, since which of them is lit at a given moment depends on
        // the mode.
        const auto anyOutline = [&] {
            for (const KeyButton& key : KeyButtonTable()) {
                if (window.Keyboard().Button(key.controlId)->Outline()) return true;
            }
            return false;
        };
        window.show();
        // Gives a preview that wrongly runs with the view off the time to show itself.
        QTest::qWait(150);
        QVERIFY(!anyOutline());
        TurnViewOn(window);
        QVERIFY(QTest::qWaitFor(anyOutline));  // timer 1052 steps the preview
        // Hidden, the window's keys stay as they are.
        window.hide();
        // Lets what was still under way when the window was hidden finish before the colours are
        // noted. Without this pause a late step could look like a change made while hidden.
        QTest::qWait(80);
        std::vector<QColor> hidden;
        for (const KeyButton& key : KeyButtonTable())
            hidden.push_back(window.Keyboard().Button(key.controlId)->OutlineColor());
        QTest::qWait(150);
        for (std::size_t i = 0; i < hidden.size(); ++i)
            QCOMPARE(window.Keyboard().Button(KeyButtonTable()[i].controlId)->OutlineColor(),
                     hidden[i]);
        window.show();
        ClickPicture(window, 1167);
        QVERIFY(!window.LightingView().ViewOn());
        // Checked directly after the click and again after a pause: the outlines must go at once,
        // and no late step may bring them back.
        QVERIFY(!anyOutline());
        QTest::qWait(120);
        QVERIFY(!anyOutline());
    }

    // The preview's timer wakes the window only while a moving picture is seen: the view on,
    // the window shown and not minimised, the mode animated. A still mode is stepped once after
    // each change and then left alone.
    void thePreviewTimerRunsOnlyWhileAnAnimationIsSeen() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        const LightingPage& page = window.LightingView();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!page.PreviewTimerRunning());  // the view is off
        TurnViewOn(window);
        QVERIFY(ChooseMode(window, 1));
        // Mode 1 is animated, so the timer must already run when the choice returns.
        QVERIFY(page.PreviewTimerRunning());
        window.showMinimized();
        // Minimising and restoring reach the window as events, so these two checks wait. Hiding
        // and showing take effect within the call and are checked at once.
        QTRY_VERIFY(!page.PreviewTimerRunning());
        window.showNormal();
        QTRY_VERIFY(page.PreviewTimerRunning());
        window.hide();  // into the notification area
        QVERIFY(!page.PreviewTimerRunning());
        window.show();
        QVERIFY(page.PreviewTimerRunning());

        CPngButton& key = *window.Keyboard().Button(KeyButtonTable()[0].controlId);
        // Mode 6 is a still picture. The timer runs for one step, which draws the outline, and
        // then stops.
        QVERIFY(ChooseMode(window, 6));
        QTRY_VERIFY(!page.PreviewTimerRunning());
        QVERIFY(key.Outline());
        // A new colour (one colour, no longer many): the still picture shows it, then rests.
        emit window.Lighting().As<ColourButton>(1155)->ColourPicked(QColor(0, 0, 255));
        // The new colour can only appear if the change started the timer once more, because the
        // timer was at rest before.
        QTRY_COMPARE(key.OutlineColor(), QColor(0, 0, 255));
        QTRY_VERIFY(!page.PreviewTimerRunning());

        // Mode 17 clears the assignment looks; looks drawn again are cleared by one more step.
        QVERIFY(ChooseMode(window, 17));
        QTRY_VERIFY(!page.PreviewTimerRunning());
        window.ShowAssignment(KeyButtonTable()[0].controlId, {"assigned", true});
        // This check and the next come before events are processed again, so the step that clears
        // the look cannot have run yet. Waiting here would miss the short moment in which the key
        // is selected and the timer runs.
        QVERIFY(key.Selected());
        QVERIFY(page.PreviewTimerRunning());
        // The step that was started clears the look, and with nothing left to do the timer stops
        // again.
        QTRY_VERIFY(!key.Selected());
        QTRY_VERIFY(!page.PreviewTimerRunning());

        ClickPicture(window, 1167);  // the view off
        QVERIFY(!page.PreviewTimerRunning());
    }

    void arrowKeysDoNotChangeTheMode() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        TurnViewOn(window);
        QComboBox& modes = window.Lighting().ModeList();
        const int before = modes.currentIndex();
        ClearRequests(sim);
        // A plain combo box would step through its entries on these keys, and each step would
        // change the mode on the keyboard. Both the index and the requests are checked, so a
        // change that is undone again would show too.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left})
            QTest::keyClick(&modes, key);
        QCOMPARE(modes.currentIndex(), before);
        QVERIFY(Received(sim, {}));
    }

    void aWriteLostWithTheKeyboardIsCorrectedByTheReloadWhenItReturns() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        TurnViewOn(window);
        // Byte 1 of the record is the brightness. It is noted before the keyboard goes, as the
        // value that must come back at the end.
        const int stored = sim.Dump("lighting 0")[1];
        auto* brightness = window.Lighting().As<PictureSlider>(1178);
        QCOMPARE(brightness->value(), stored);
        QCOMPARE(sim.Control("unplug"), std::string("ok"));
        QTRY_VERIFY(!window.Session().Device().present);
        // SetPosition() sends no signal, so the move by the user is completed by emitting Moved.
        brightness->SetPosition(1);
        emit brightness->Moved(1);
        QCOMPARE(window.LightingView().State().brightness, 1);  // shown, not on the keyboard
        // The write must have failed before the keyboard returns: on a busy machine the device
        // thread could otherwise reach it after the return, and the keyboard would take it.
        bool writeDone = false;
        // The device thread takes its work in order, so once this read is answered the write
        // queued before it is done with as well.
        window.Session().ReadLighting([&writeDone](const LightingRead&) { writeDone = true; });
        QTRY_VERIFY(writeDone);
        QCOMPARE(sim.Control("plug"), std::string("ok"));
        // The keyboard has to be found and read again before the view shows its value, hence the
        // longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(window.LightingView().State().brightness, stored, 10000);
        QTRY_COMPARE(brightness->value(), stored);
        // The value 1 must not have reached the keyboard, neither before it was unplugged nor
        // after its return.
        QCOMPARE(sim.Dump("lighting 0")[1], stored);
    }

    void aKeyboardResetPutsTheColourLayoutsBackAndListsTenNames() {
        // The template names only the layouts 0, 1 and 4, so the list can be checked for names
        // that are given and for one that is not.
        const std::string templateFile = Folder() + "program/Skins/UserDengColor_3.userd";
        std::ofstream(templateFile) << "[PRESENTMODE]\r\nmode=0\r\n[MODENAME]\r\n0=Wave\r\n"
                                       "1=Calm\r\n4=Five\r\n";
        // The next tests start without one.
        const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
            &templateFile, [](const std::string* file) { std::filesystem::remove(*file); });
        testing::InProcessSimulator sim;
        auto program = Start(sim, true, "reset");
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        const ProfileSettingsFiles& files = window.Session().Files();
        // The layout name and the key colour are both set to something the reset must undo, one in
        // profile 2 and one in profile 3, so a reset of the first profile alone would fail.
        files.WriteLayoutName(1, 0, "Mine");
        files.WriteKeyColor(2, 0, 64, {MakeColour(1, 2, 3), false});
        TurnViewOn(window);

        // Starts the timer with no delay, so the reset runs as soon as events are processed. Its
        // effects are therefore waited for.
        window.Sink().SetTimer(kTimerKeyboardReset, 0);
        QTRY_COMPARE(window.Lighting().LayoutList().count(), 10);
        QTRY_VERIFY(!window.LightingView().ViewOn());
        QComboBox& layouts = window.Lighting().LayoutList();
        QCOMPARE(layouts.itemText(0), QStringLiteral("Wave"));
        QCOMPARE(layouts.itemText(4), QStringLiteral("Five"));
        // The template has no line for layout 7, and a layout without a name is listed as 0.
        QCOMPARE(layouts.itemText(7), QStringLiteral("0"));
        QCOMPARE(files.ReadLayoutName(1, 0), std::string("Wave"));
        // The key was stored with a colour of its own, so finding it following the base again
        // shows that the layouts were rewritten.
        QVERIFY(files.ReadKeyColor(2, 0, 64).follow);
    }

    void defaultWithTheViewOnWritesTheDefaultsRecord() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        TurnViewOn(window);
        // The answer is set in advance, so that a question asked on the way to the defaults does
        // not hold up the test.
        program->prompt.SetAnswer(PromptAnswer::Yes);
        // Moves the brightness away from its default first. Without this the later wait for 4
        // would be met before Default had done anything.
        emit window.Lighting().As<PictureSlider>(1178)->Moved(1);
        QTRY_COMPARE(sim.Dump("lighting 0")[1], 1);
        window.HandleCommand(control::kDefault);
        QTRY_COMPARE(sim.Dump("lighting 0")[1], 4);
        // The defaults are eight bytes, among them mode 1, brightness 4, speed 2 and white as the
        // colour. The other 27 of the 35 bytes compared must be 0.
        std::vector<std::uint8_t> expected(35, 0);
        const std::uint8_t start[] = {1, 4, 2, 0, 255, 255, 255, 255};
        std::copy(std::begin(start), std::end(start), expected.begin());
        const std::vector<std::uint8_t> record = sim.Dump("lighting 0");
        QCOMPARE(std::vector<std::uint8_t>(record.begin(), record.begin() + 35), expected);
        QTRY_VERIFY2(!window.LightingView().ViewOn(), "Default ends on profile 1, view off");
    }

    void whileTheViewIsOffALineSaysWhatThePanelIsFor() {
        {
            testing::InProcessSimulator sim({"--unplugged"});
            auto program = Start(sim, true);
            QVERIFY(program);
            // StartLoaded() would wait for modes that cannot come without a keyboard, so the test
            // waits a fixed time instead.
            QTest::qWait(100);
            QVERIFY2(program->window->Lighting().HelpLine().isHidden(), "no keyboard, no panel");
        }
        // The first simulator and program are gone at the end of the block above, so this keyboard
        // meets a program of its own.
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        QLabel& help = window.Lighting().HelpLine();
        QVERIFY(!help.isHidden());
        QCOMPARE(help.text(), TextOf(*program, "LIGHT_PANEL_HELP", 0));
        // The colour fields and the letters beside them are separate widgets, so each has to be
        // checked.
        for (int field : LightingPanel::kColourFields) {
            QVERIFY(window.Lighting().Control(field)->isHidden());
            QVERIFY2(window.Lighting().FieldLetter(field)->isHidden(), "no stray letters");
        }
        TurnViewOn(window);
        QVERIFY(help.isHidden());
        ClickPicture(window, 1167);
        QVERIFY(!help.isHidden());
    }

    void aKeyClickedInTheViewOutsidePerKeyColoursSaysWhyNothingHappens() {
        struct Case {
            const char* modes;
            const char* hintKey;
        };
        // The hint depends on whether mode 20, the one with a colour per key, is offered. The
        // first keyboard has it and the second does not, and each calls for its own text.
        for (const Case& c :
             {Case{"1,20,4", "LIGHT_KEYS_HINT"}, Case{"1,4", "LIGHT_KEYS_HINT_NO_PAINT"}}) {
            testing::InProcessSimulator sim({"--modes", c.modes});
            auto program = StartLoaded(sim);
            QVERIFY(program);
            CTarnixDlg& window = *program->window;
            const int key = KeyButtonTable()[0].controlId;
            TurnViewOn(window);
            QVERIFY(ChooseMode(window, 4));
            QLabel& hint = window.Lighting().KeyHint();
            QVERIFY(hint.isHidden());
            ClearRequests(sim);
            window.HandleCommand(key);
            QVERIFY2(Received(sim, {}), "the click itself changes nothing");
            QVERIFY2(!hint.isHidden(), c.modes);
            // The text names mode 20 in both cases. The name comes from the language and not from
            // the keyboard, so it is there even when the mode is not offered.
            const QString expected = QString::fromStdString(
                FormatWithString(TextOf(*program, c.hintKey, 0).toStdString(),
                                 program->language.GetLangModeText("20", 0)));
            QCOMPARE(hint.text(), expected);
            // Another mode, and the view off, leave the hint behind.
            QVERIFY(ChooseMode(window, 1));
            QVERIFY(hint.isHidden());
            // The hint is brought back first, so that switching the view off has something to
            // hide.
            window.HandleCommand(key);
            QVERIFY(!hint.isHidden());
            ClickPicture(window, 1167);
            QVERIFY(hint.isHidden());
        }
        // Where a click paints, no hint.
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        TurnViewOn(*program->window);
        QVERIFY(ChooseMode(*program->window, 20));
        program->window->HandleCommand(KeyButtonTable()[0].controlId);
        QVERIFY(program->window->Lighting().KeyHint().isHidden());
    }

    void typingAColourComponentSetsTheColourAsPickingOneDoes() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        TurnViewOn(window);
        QVERIFY(ChooseMode(window, 5));
        // Multicolour, which a typed colour turns off.
        if (!window.LightingView().State().multicolour) ClickPicture(window, 1156);
        QVERIFY(window.LightingView().State().multicolour);
        // A copy and not a reference, because the typing below changes the state. Green and blue
        // must still have these values in the writes that follow.
        const std::array<std::uint8_t, 3> before = window.LightingView().State().colour;
        const QString letters[] = {"R", "G", "B"};
        for (std::size_t i = 0; i < 3; ++i) {
            const int field = LightingPanel::kColourFields[i];
            QVERIFY(!window.Lighting().Control(field)->isHidden());
            QLabel* letter = window.Lighting().FieldLetter(field);
            QVERIFY(!letter->isHidden());
            QCOMPARE(letter->text(), letters[i]);
        }
        auto* red = window.Lighting().As<QLineEdit>(1208);
        // The field is emptied before the requests are cleared, so whatever that causes does not
        // count among the writes compared next.
        red->clear();
        ClearRequests(sim);
        QTest::keyClicks(red, QStringLiteral("40"));
        // Each digit takes effect as it is typed: after "4" red is 4, after "40" it is 40. Both
        // writes start with the 0 that turns many colours off.
        QVERIFY(Received(sim, {kBegin,
                               {6, 4, {0, 4, before[1], before[2]}},
                               kEnd,
                               kBegin,
                               {6, 4, {0, 40, before[1], before[2]}},
                               kEnd}));
        QCOMPARE(window.Lighting().As<ColourButton>(1155)->Colour(),
                 QColor(40, before[1], before[2]));
        QCOMPARE(
            window.Lighting().As<SkinPicture>(1156)->Picture().cacheKey(),
            QPixmap(QString::fromStdString(program->paths.skinFolder + "sjsup.bmp")).cacheKey());

        auto* blue = window.Lighting().As<QLineEdit>(1210);
        blue->clear();
        // "300" is more than a component can hold, and the field settles on 255.
        QTest::keyClicks(blue, QStringLiteral("300"));
        QCOMPARE(blue->text(), QStringLiteral("255"));
        QTRY_COMPARE(sim.Dump("lighting 0")[7], 255);
        // The red typed before must survive the change of blue, as each write carries all three
        // components.
        QCOMPARE(sim.Dump("lighting 0")[5], 40);

        QVERIFY(ChooseMode(window, 4));  // no colour: neither fields nor letters
        for (int field : LightingPanel::kColourFields) {
            QVERIFY(window.Lighting().Control(field)->isHidden());
            QVERIFY(window.Lighting().FieldLetter(field)->isHidden());
        }
    }

    void theReportRateButtonsNameTheirLevelInEitherLanguage() {
        testing::InProcessSimulator sim;
        auto program = StartLoaded(sim);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        // Indexed by language and then by level. Entries not yet filled are empty strings.
        std::array<std::array<QString, 4>, kLanguageTable.size()> tips;
        for (std::size_t language = 0; language < kLanguageTable.size(); ++language) {
            program->language.SetLanguageId(kLanguageTable[language].id);
            // Setting the language id does not redraw the window by itself here; the message that
            // follows makes it take up the new texts, and carries the index in the language table,
            // not the id.
            window.HandleMessage(kMsgLangChange, kTagLang, static_cast<std::intptr_t>(language));
            for (int level = 0; level < 4; ++level) {
                const QString tip = window.Lighting().ReportRateButton(level)->ToolTipText();
                const QByteArray what = tip.toUtf8();
                QVERIFY2(!tip.isEmpty() && tip != QStringLiteral("#Error"), what);
                QVERIFY2(!tip.contains(QStringLiteral("Hz")), "no rate is known for a level");
                // A level must not share its text with another of the same language. The entries
                // still empty cannot match, since the tip was just found not to be empty.
                QVERIFY2(std::find(tips[language].begin(), tips[language].end(), tip) ==
                             tips[language].end(),
                         what);
                tips[language][static_cast<std::size_t>(level)] = tip;
            }
        }
        // Equal texts in both languages would mean that one of them was left untranslated.
        for (std::size_t level = 0; level < 4; ++level)
            QVERIFY2(tips[0][level] != tips[1][level], "each language names the levels itself");
        program->language.SetLanguageId(1033);
    }
};

}  // namespace tarnix

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared.
QTEST_MAIN(tarnix::LightingViewTest)
#include "lighting_view_test.moc"
