// The key capture on a real window: key events go to the window's QWindow, as the window system
// delivers them, so they pass the filter at the window and again on their way to the widget.
#include "widgets/key_capture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <vector>

namespace tarnix {

namespace {

// Native scan codes: the Linux input code + 8.
constexpr quint32 kNativeA = 30 + 8;
constexpr quint32 kNativeLeftWindows = 125 + 8;
constexpr quint32 kNativeMenu = 127 + 8;
constexpr quint32 kNativeKeypadEnter = 96 + 8;
constexpr quint32 kNativePrintScreen = 99 + 8;
constexpr quint32 kNativeMute = 113 + 8;
constexpr quint32 kNativeUnknown = 240 + 8;  // KEY_UNKNOWN

// The Qt key is the same for every event, so a test can tell keys apart only by the native scan
// code.
QKeyEvent KeyEvent(QEvent::Type type, quint32 nativeScanCode, bool autoRepeat = false) {
    return QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, nativeScanCode, 0, 0, QString(),
                     autoRepeat);
}

// The dialog: records the key events that reach it.
class Dialog : public QWidget {
  public:
    std::vector<quint32> reached;

  protected:
    // Press and release store the same value, so one full keystroke that gets through leaves two
    // equal entries.
    void keyPressEvent(QKeyEvent* event) override { reached.push_back(event->nativeScanCode()); }
    void keyReleaseEvent(QKeyEvent* event) override { reached.push_back(event->nativeScanCode()); }
};

}  // namespace

// A test sends events and then compares two records: handed_, what the capture gave its callback,
// and dialog_.reached, what got through to the widget. Both are empty when a test begins.
class KeyCaptureTest : public QObject {
    Q_OBJECT

  private:
    Dialog dialog_;
    std::vector<Keystroke> handed_;
    bool swallow_ = true;
    // Declared last because the callback uses handed_ and swallow_ and the capture refers to
    // dialog_: members are built in order and destroyed in reverse, so those three outlive it.
    KeyCapture capture_{dialog_, [this](const Keystroke& keystroke) {
                            handed_.push_back(keystroke);
                            return swallow_;
                        }};

    // Sends the event to the dialog's window; true when someone accepted it.
    bool Send(QKeyEvent event) {
        // A new event starts out accepted. Without this the result would be true even when nobody
        // took the key.
        event.ignore();
        // windowHandle() is null until the native window exists, so initTestCase must have shown
        // the dialog first.
        QApplication::sendEvent(dialog_.windowHandle(), &event);
        return event.isAccepted();
    }

    void Reset() {
        handed_.clear();
        dialog_.reached.clear();
        swallow_ = true;
    }

  private slots:
    void initTestCase() {
        dialog_.resize(200, 100);
        dialog_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog_));
    }

    void init() {
        // Reset comes after Start so that nothing recorded while the capture starts counts in the
        // test.
        capture_.Start();
        Reset();
    }

    // Runs after a failed test too, so the keyboard grab doesn't leak into the next one.
    void cleanup() { capture_.Stop(); }

    void aKeyEventBecomesTheKeystrokeItsScanCodeNames() {
        struct Case {
            QEvent::Type type;
            quint32 native;
            bool autoRepeat;
            std::optional<Keystroke> keystroke;
        };
        // The fields are key index, release, auto-repeat. A is native 38, less 8 gives 30, and
        // stays 30; keypad Enter is native 104, less 8 gives 96, yet becomes 284, so subtracting
        // the offset is not enough for every key.
        const Case cases[] = {
            {QEvent::KeyPress, kNativeA, false, Keystroke{30, false, false}},
            {QEvent::KeyRelease, kNativeA, false, Keystroke{30, true, false}},
            {QEvent::KeyPress, kNativeA, true, Keystroke{30, false, true}},
            {QEvent::ShortcutOverride, kNativeA, false, Keystroke{30, false, false}},
            {QEvent::KeyPress, kNativeKeypadEnter, false, Keystroke{284, false, false}},
            {QEvent::KeyRelease, kNativeLeftWindows, false, Keystroke{347, true, false}},
            {QEvent::KeyPress, kNativeMenu, false, Keystroke{349, false, false}},
            {QEvent::KeyPress, kNativeMute, false, Keystroke{288, false, false}},
            {QEvent::KeyPress, kNativeUnknown, false, std::nullopt},
            {QEvent::KeyPress, 0, false, std::nullopt},  // a synthetic key without a scan code
        };
        for (const Case& c : cases) {
            QVERIFY2(KeystrokeOf(KeyEvent(c.type, c.native, c.autoRepeat)) == c.keystroke,
                     QByteArray::number(c.native));
        }
    }

    void keysAreHandedOnOnceAndSwallowedAsTheDialogSays() {
        Send(KeyEvent(QEvent::KeyPress, kNativeA));
        Send(KeyEvent(QEvent::KeyPress, kNativeA, true));
        Send(KeyEvent(QEvent::KeyRelease, kNativeA));
        // The release leaves out its third field, which must default to false to match.
        const std::vector<Keystroke> typed = {{30, false, false}, {30, false, true}, {30, true}};
        QVERIFY(handed_ == typed);
        QVERIFY2(dialog_.reached.empty(), "swallowed");
        QCOMPARE(QWidget::keyboardGrabber(), &dialog_);

        Reset();
        swallow_ = false;
        Send(KeyEvent(QEvent::KeyPress, kNativeA));
        // With swallowing off the event travels on from the window to the widget and meets the
        // filter twice; a count of one shows that the second pass doesn't hand it on again.
        QCOMPARE(handed_.size(), std::size_t{1});
        QVERIFY(dialog_.reached == std::vector<quint32>{kNativeA});
    }

    void printScreenIsHandedOnAtItsReleaseOnly() {
        Send(KeyEvent(QEvent::KeyPress, kNativePrintScreen));
        // The callback was not called, so the press is dropped without asking swallow_.
        QVERIFY(handed_.empty());
        QVERIFY2(dialog_.reached.empty(), "the press is dropped, not passed on");
        Send(KeyEvent(QEvent::KeyRelease, kNativePrintScreen));
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // commas inside the braces.
        QVERIFY((handed_ == std::vector<Keystroke>{{311, true, false}}));
    }

    void theWindowsAndMenuKeysAreHandedOnBothWays() {
        for (quint32 native : {kNativeLeftWindows, kNativeMenu}) {
            Send(KeyEvent(QEvent::KeyPress, native));
            Send(KeyEvent(QEvent::KeyRelease, native));
        }
        const std::vector<Keystroke> expected = {
            {347, false, false}, {347, true, false}, {349, false, false}, {349, true, false}};
        QVERIFY(handed_ == expected);
        QVERIFY(dialog_.reached.empty());
    }

    // The two keys differ: mute has a keystroke (288) and is still not handed on, while the
    // unknown key has none at all.
    void mediaAndUnknownKeysGoOnAsUsual() {
        for (quint32 native : {kNativeMute, kNativeUnknown}) {
            Send(KeyEvent(QEvent::KeyPress, native));
            Send(KeyEvent(QEvent::KeyRelease, native));
        }
        QVERIFY(handed_.empty());
        const std::vector<quint32> reached = {kNativeMute, kNativeMute, kNativeUnknown,
                                              kNativeUnknown};
        QVERIFY(dialog_.reached == reached);
    }

    void shortcutsCannotTakeACapturedKey() {
        // A shortcut check that is accepted makes the key come as a key press.
        QVERIFY(Send(KeyEvent(QEvent::ShortcutOverride, kNativeA)));
        QVERIFY2(handed_.empty(), "the press itself is handed on, not its shortcut check");
        // Send clears the accepted flag first, so false means that neither the capture nor the
        // dialog claimed the key.
        QVERIFY(!Send(KeyEvent(QEvent::ShortcutOverride, kNativeMute)));
    }

    void stopRemovesTheFilterAndTheGrab() {
        capture_.Stop();
        QVERIFY(!capture_.Active());
        QVERIFY(QWidget::keyboardGrabber() == nullptr);
        Send(KeyEvent(QEvent::KeyPress, kNativeA));
        QVERIFY(handed_.empty());
        QVERIFY(dialog_.reached == std::vector<quint32>{kNativeA});
        // handed_ is still empty here, so the single entry below can come only from the restarted
        // capture.
        capture_.Start();  // and starts again
        Send(KeyEvent(QEvent::KeyPress, kNativeA));
        QCOMPARE(handed_.size(), std::size_t{1});
    }
};

}  // namespace tarnix

// Creates the QApplication before the test object, which the dialog_ member needs: a widget can't
// be built without one.
QTEST_MAIN(tarnix::KeyCaptureTest)
#include "key_capture_test.moc"
