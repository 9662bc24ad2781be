// The main window's parts on a bare window: the keyboard picture and the lighting panel, placed
// from a small layout made on the spot.
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lighting/lighting_preview.h"
#include "model/config_store.h"
#include "model/key_button_table.h"
#include "platform/settings_store.h"
#include "ui/skin/main_controls.h"
#include "ui/skin/reading_order.h"
#include "unit/fake_texts.h"
#include "widgets/key_walk.h"
#include "widgets/keyboard_picture.h"
#include "widgets/lighting_panel.h"
#include "widgets/main_button_placement.h"

namespace tarnix {

// Keys A, right Ctrl and F1, G1, G6, G9, Fn, the bank indicator, the top-row switch with its arrows
// and the macro button in the layout, with a few lighting controls; every other button is left
// out. The arrow pictures lie in
// "Arrow.jpg" as four 20 x 20 tiles: up-left, down-left, up-right, down-right.
constexpr const char* kLayout =
    "[BUTTONINFO]\nKEY_01E=10,80,30,30\nKEY_09D=90,80,30,30\nFUNC_G1=10,10,30,20\n"
    "FUNC_G6=50,10,30,20\nFUNC_G9=300,40,30,20\nKEY_03B=250,80,30,30\n"
    "KEY_FN=50,80,30,30\nLOCK_AB=90,10,20,20\n"
    "CONTROL_XGcombox=10,150,100,20\nCONTROL_UsbStatic=10,180,100,20\n"
    "CONTROL_LightStatic=150,150,100,20\nCONTROL_LightSlider=150,170,100,20\n"
    "COLOR_R=300,150,40,20\n"
    "FLIP_0=150,10,60,20\nFLIP_1=130,10,20,20\nFLIP_2=210,10,20,20\n"
    "LEFT_ARROW=130,40,10,10\nRIGHT_ARROW=210,40,10,10\nFUNC_MACRO=250,10,40,20\n"
    "[BUTTONINFO2]\nUP_ARROW_LEFT1=6,6,10,10\nDOWN_ARROW_LEFT1=26,6,10,10\n"
    "UP_ARROW_RIGHT1=46,6,10,10\nDOWN_ARROW_RIGHT1=66,6,10,10\n";
// In tile order, so a test can name the picture it expects by index. The layout's [BUTTONINFO2]
// entries start at x = 6, 26, 46 and 66, so each 10 x 10 cut lies wholly inside one 20-pixel tile
// and takes no colour from its neighbour.
const QColor kArrowTiles[4] = {Qt::green, Qt::cyan, Qt::magenta, Qt::yellow};

// Control ids of the buttons the tests address. They must agree with the ids the program's tables
// use, because the tests look buttons up by them.
constexpr int kKeyA = 1058;
constexpr int kRightCtrl = 1089;
constexpr int kBankIndicator = 1128;
constexpr int kFlipBracket = 1129;
constexpr int kFlipLeft = 1130;
constexpr int kFlipRight = 1131;
constexpr int kLeftArrow = 1132;
constexpr int kRightArrow = 1133;
// Used as the starts of runs: kF1 + 0..3 are F1-F4 and kD1 + 0..5 are D1-D6, so both runs need
// consecutive ids.
constexpr int kF1 = 1010;
constexpr int kD1 = 1016;

// The colour in the middle of what the button draws.
QColor Shown(QWidget& button) {
    // grab() renders the widget on request, so this also works on a window that was never shown.
    // The middle lies clear of the 2-pixel outline; on a 30 x 30 button at scale 1 it is the pixel
    // (15, 15).
    const QImage picture = button.grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// JPEG keeps flat colours close, not exact.
bool Near(const QColor& a, const QColor& b) {
    // The limit holds for each channel by itself: 160 against 137 still passes, 160 against 136
    // does not. It is narrow enough to tell a darkened picture from the normal one.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// A button's outline colour, or nothing while its outline is off.
std::optional<QColor> OutlineOf(const CPngButton& button) {
    // Colour and on/off state become one value, so a test can compare with std::nullopt for "off"
    // and need not ask for the two separately.
    return button.Outline() ? std::optional(button.OutlineColor()) : std::nullopt;
}

// A preview frame over the 106 key buttons and Fn with every outline off.
PreviewFrame DarkFrame(PreviewLook look) {
    // The colour fields are left as PreviewFrame creates them; a caller lights single keys
    // afterwards with SetOutline.
    PreviewFrame frame;
    frame.look = look;
    // The table rows fill the frame from the front and Fn takes the last place. This needs
    // frame.keys to hold at least one entry more than the table, or Fn would overwrite the last
    // key.
    for (std::size_t i = 0; i < KeyButtonTable().size(); ++i)
        frame.keys[i].controlId = KeyButtonTable()[i].controlId;
    frame.keys.back().controlId = kFnControlId;
    return frame;
}

// Lights one key of the frame and leaves the others as they are. An id the frame does not hold,
// such as a G-key's, changes nothing.
void SetOutline(PreviewFrame& frame, int controlId, Rgb colour) {
    for (PreviewKey& key : frame.keys) {
        if (key.controlId == controlId) key.outline = colour;
    }
}

// Counts the paint events of the widgets it watches, and what they were asked to paint.
class PaintCounter : public QObject {
  public:
    // Read with operator[], which creates a missing entry as 0, so a widget that was not painted
    // since the last Clear simply counts as 0.
    std::map<QObject*, int> paints;
    std::map<QObject*, QRegion> painted;
    // Sees each event before the watched widget does. Install it with installEventFilter on every
    // widget whose paints matter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            // The regions are in the watched widget's own coordinates and are joined over several
            // paint events, so the result is the whole area painted since the last Clear.
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        }
        // False passes the event on; with true the widget would never get to paint.
        return false;
    }
    void Clear() {
        paints.clear();
        painted.clear();
    }
};

// Paints what waits to be painted on `window`, now.
void PaintPending(QWidget& window) {
    // update() only marks an area and Qt paints it later from the event loop. Sending the update
    // request directly makes the window paint all marked areas before this returns, so the counts
    // can be read on the next line. Several updates of one widget merge into one paint.
    QEvent request(QEvent::UpdateRequest);
    QApplication::sendEvent(&window, &request);
}

// Qt Test runs each private slot as a test, except initTestCase, which runs once before them all,
// and init, which runs before each. The tests build their own window and picture or panel; they
// share the folder, the surfaces and the settings store made here.
class WindowPartsTest : public QObject {
    Q_OBJECT

  private:
    // Holds the layout, the arrow picture and the settings files, and is deleted with the test
    // object.
    QTemporaryDir folder_;
    MainSurfaces surfaces_;
    // Counts up with each init() so that no two stores share a file: settings1.ini, settings2.ini
    // and so on.
    int settingsFiles_ = 0;
    std::unique_ptr<SettingsStore> settings_;  // a fresh store for every test

    std::string Folder() const { return folder_.path().toStdString() + "/"; }

    // Writes the layout anew on each call, next to Arrow.jpg, and reads it back through the
    // program's own reader.
    CIniFile Layout() const {
        const std::string path = Folder() + "Main.ini";
        // The stream is a temporary and closes at the end of this statement. A named stream could
        // still hold text in its buffer when CIniFile reads the file on the next line.
        std::ofstream(path) << kLayout;
        return CIniFile(path);
    }

  private slots:
    // A failed check here makes Qt Test skip all the tests, which could not work without the
    // pictures.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        // One flat colour for each button state, so the colour of a single pixel tells which
        // picture a button shows. The tests rely on gray for normal, orange for over, red for down
        // and blue for disabled.
        const std::pair<QPixmap*, QColor> pictures[] = {{&surfaces_.normal, Qt::gray},
                                                        {&surfaces_.over, QColor(255, 130, 0)},
                                                        {&surfaces_.down, Qt::red},
                                                        {&surfaces_.disabled, Qt::blue}};
        for (const auto& [surface, color] : pictures) {
            *surface = QPixmap(400, 300);
            surface->fill(color);
        }
        QImage arrows(80, 20, QImage::Format_RGB32);
        // Tile 2, for example, fills x = 40 to 59 with magenta.
        for (int tile = 0; tile < 4; ++tile) {
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x)
                    arrows.setPixelColor(tile * 20 + x, y, kArrowTiles[tile]);
            }
        }
        // Even at quality 100 JPEG may shift a colour slightly, so the arrows are compared through
        // Near and not exactly.
        QVERIFY(arrows.save(folder_.filePath("Arrow.jpg"), "JPG", 100));
    }

    void init() {
        // Assigning destroys the previous store. Tests that call init() again inside a loop
        // therefore do so before they create that round's picture, which is built on *settings_.
        settings_ = std::make_unique<SettingsStore>(Folder() + "settings" +
                                                    std::to_string(++settingsFiles_) + ".ini");
    }

    // Checks which buttons Place creates, where they lie and which of them start disabled.
    void thePictureIsPlacedFromTheLayoutWithG6ToG8Disabled() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        CPngButton* a = picture.Button(kKeyA);
        QVERIFY(a != nullptr);
        // The buttons are children of the window itself, so their geometry is in the window's
        // coordinates and matches the layout's numbers directly.
        QCOMPARE(a->parentWidget(), &window);
        QCOMPARE(a->geometry(), QRect(10, 80, 30, 30));
        QCOMPARE(picture.Button(kFnControlId)->geometry(), QRect(50, 80, 30, 30));
        QCOMPARE(picture.Button(1128)->geometry(), QRect(90, 10, 20, 20));
        QVERIFY2(!picture.Button(1128)->isEnabled(), "the bank indicator never reacts");
        // The layout places only G1, G6 and G9. The other G-keys must still have a button, so that
        // code going through all of them never meets a null pointer.
        for (int n = 1; n <= kGKeyButtonCount; ++n) {
            QVERIFY(picture.Button(GKeyControlId(n)) != nullptr);
        }
        QVERIFY(picture.Button(GKeyControlId(1))->isEnabled());
        QCOMPARE(picture.Button(GKeyControlId(6))->geometry(), QRect(50, 10, 30, 20));
        for (int n = 6; n <= 8; ++n) {
            QVERIFY(!picture.Button(GKeyControlId(n))->isEnabled());
        }
        QVERIFY2(picture.Button(GKeyControlId(9))->isEnabled(), "G9 opens the macro editor");
        // The same holds for the ordinary keys: only three rows of the table have a place in this
        // layout, yet each row must yield a button.
        for (const KeyButton& row : KeyButtonTable()) {
            QVERIFY(picture.Button(row.controlId) != nullptr);
        }
        for (int id = kD1; id < kD1 + 6; ++id) {
            QVERIFY2(picture.Button(id)->isHidden(), "D1-D6 have no place in the skin");
        }
        QVERIFY(picture.Button(kLeftArrow) != nullptr && picture.Button(kRightArrow) != nullptr);
        // Null here means that the id belongs to somebody else; the window keeps its own buttons
        // apart from the picture's.
        QVERIFY2(picture.Button(control::kApply) == nullptr, "the window's own buttons stay");
    }

    void clicksAreReportedByModeAndButton() {
        // kNotTaken means OfferCommand returns false and the window must handle the id itself.
        // kDropped means it returns true, so nobody else acts on the id, but no signal follows.
        // The other two name the signal that must follow.
        enum Outcome { kNotTaken, kDropped, kAssign, kPaint };
        struct Case {
            KeyboardPicture::Mode mode;
            int id;
            Outcome outcome;
        };
        using Mode = KeyboardPicture::Mode;
        const Case cases[] = {
            {Mode::Assign, kKeyA, kAssign},
            {Mode::Assign, GKeyControlId(1), kAssign},
            {Mode::Assign, kFnControlId, kDropped},  // Fn has no assignment
            {Mode::Assign, GKeyControlId(6), kDropped},
            {Mode::Assign, GKeyControlId(8), kDropped},
            {Mode::Assign, GKeyControlId(9), kAssign},
            {Mode::Assign, kBankIndicator, kNotTaken},
            {Mode::Assign, control::kApply, kNotTaken},
            {Mode::Paint, kKeyA, kPaint},
            {Mode::Paint, kFnControlId, kPaint},
            {Mode::Paint, GKeyControlId(1), kAssign},  // G-keys ignore the lighting view
            {Mode::Paint, GKeyControlId(7), kDropped},
            {Mode::Paint, control::kApply, kNotTaken},
        };
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        for (const Case& c : cases) {
            const QByteArray what = QByteArray::number(c.id) + " in mode " +
                                    QByteArray::number(static_cast<int>(c.mode));
            picture.SetMode(c.mode);
            QCOMPARE(picture.CurrentMode(), c.mode);
            // New spies for each case, so the counts start at zero and a signal from an earlier
            // case cannot be mistaken for this one.
            QSignalSpy assigned(&picture, &KeyboardPicture::KeyClicked);
            QSignalSpy painted(&picture, &KeyboardPicture::KeyPainted);
            // The return value and the signals are checked separately, since a dropped click and
            // an untaken one both leave the spies empty.
            QVERIFY2(picture.OfferCommand(c.id) == (c.outcome != kNotTaken), what);
            QVERIFY2(assigned.count() == (c.outcome == kAssign ? 1 : 0), what);
            QVERIFY2(painted.count() == (c.outcome == kPaint ? 1 : 0), what);
            const QSignalSpy& spy = c.outcome == kAssign ? assigned : painted;
            // front() on an empty list is undefined, so the id is read only where a signal was
            // expected and the counts above have confirmed it.
            if (c.outcome == kAssign || c.outcome == kPaint) {
                QVERIFY2(spy.front().front().toInt() == c.id, what);
            }
        }
    }

    void keysThatTakeNoClicksLookDarkened() {
        // G6-G8 always; F1-F4 while the other top row is chosen. Their disabled picture is the
        // normal one, so only the shade over it tells them from keys that work.
        struct Case {
            int id;
            bool flipped;
            bool works;
        };
        const Case cases[] = {
            {GKeyControlId(1), false, true},
            {GKeyControlId(6), false, false},
            {GKeyControlId(8), false, false},
            {GKeyControlId(9), false, true},
            {kF1, false, true},
            {kF1, true, false},
            {kKeyA, true, true},
        };
        for (const Case& c : cases) {
            // The chosen top row is a stored setting, so each case needs its own store. With a
            // shared one, the last case would start on the row that the F1 case had flipped to.
            init();
            QWidget window;
            KeyboardPicture picture(window, *settings_);
            picture.Place(Layout(), surfaces_);
            if (c.flipped) picture.FlipTopRow();
            const QByteArray what =
                QByteArray::number(c.id) + (c.flipped ? " after a flip" : " at first");
            CPngButton& button = *picture.Button(c.id);
            const QColor shown = Shown(button);
            // Checked in both directions: a working key must look like the gray surface, and a
            // dead one must not.
            QVERIFY2(Near(shown, Qt::gray) == c.works, what);
            // Merely different from gray is not enough. Qt::gray is (160, 160, 164) with a
            // lightness of 162, so a dead key has to come out below 81.
            QVERIFY2(c.works || shown.lightness() < QColor(Qt::gray).lightness() / 2, what);
            for (KeyboardPicture::Mode mode :
                 {KeyboardPicture::Mode::Assign, KeyboardPicture::Mode::Paint}) {
                picture.SetMode(mode);
                QSignalSpy asked(&picture, &KeyboardPicture::KeyClicked);
                QSignalSpy painted(&picture, &KeyboardPicture::KeyPainted);
                // click() does nothing on a disabled button. A working key raises exactly one of
                // the two signals, whichever the mode and key call for, so the sum is 1 in both
                // modes.
                button.click();
                QVERIFY2((asked.count() + painted.count() == 1) == c.works, what);
            }
        }
    }

    void aClickOnAButtonIsReportedAsItsKey() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        QSignalSpy assigned(&picture, &KeyboardPicture::KeyClicked);
        // Goes through the button's own click and not through OfferCommand, which shows that Place
        // has connected the button to the picture.
        picture.Button(kKeyA)->click();
        picture.Button(GKeyControlId(7))->click();  // disabled: no click at all
        QCOMPARE(assigned.count(), 1);
        QCOMPARE(assigned.front().front().toInt(), kKeyA);
    }

    // The signal comes when the drag enters a key, not for each mouse move. A key that is left and
    // entered again is painted again.
    void draggingInPaintModePaintsEveryKeyPassedOnce() {
        QWidget window;
        window.resize(400, 300);
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        picture.SetMode(KeyboardPicture::Mode::Paint);
        QSignalSpy painted(&picture, &KeyboardPicture::KeyPainted);
        CPngButton* a = picture.Button(kKeyA);
        // From A over Fn to right Ctrl and back to Fn, released there: the pressed button holds
        // the mouse, so every move reaches it.
        const auto over = [&](int id) {
            // Mouse events go to A, so their positions must be in A's coordinates. With A at x =
            // 10 and Fn at x = 50, Fn's centre (14, 14) becomes (54, 14), which lies outside A's
            // own 30 pixels.
            const CPngButton* button = picture.Button(id);
            return a->mapFromGlobal(button->mapToGlobal(button->rect().center()));
        };
        QTest::mousePress(a, Qt::LeftButton, {}, a->rect().center());
        // Fn comes twice in a row on purpose: the second move stays on the same key and must add
        // nothing. The last entry returns to Fn after right Ctrl and must count again.
        for (int id : {kFnControlId, kFnControlId, kRightCtrl, kFnControlId})
            QTest::mouseMove(a, over(id));
        QTest::mouseRelease(a, Qt::LeftButton, {}, over(kFnControlId));
        // Lets the event loop run briefly, so that a surplus signal that comes late would still be
        // in the list.
        QTest::qWait(10);
        const auto ids = [&] {
            std::vector<int> list;
            for (const QList<QVariant>& call : painted)
                list.push_back(call.front().toInt());
            return list;
        };
        // Four entries from one press, four moves and a release: the repeated Fn and the release
        // over Fn add none.
        QCOMPARE(ids(), (std::vector<int>{kKeyA, kFnControlId, kRightCtrl, kFnControlId}));
        // A click paints its key once; a move without a pressed button paints nothing.
        painted.clear();
        QTest::mouseClick(a, Qt::LeftButton, {}, a->rect().center());
        QTest::mouseMove(a, over(kRightCtrl));
        QTest::qWait(10);
        QCOMPARE(ids(), std::vector<int>{kKeyA});
        // Assign mode: no painting at all.
        picture.SetMode(KeyboardPicture::Mode::Assign);
        painted.clear();
        // The release lies outside A, so this is not a click either, and the whole gesture must
        // leave the key colours alone.
        QTest::mousePress(a, Qt::LeftButton, {}, a->rect().center());
        QTest::mouseMove(a, over(kRightCtrl));
        QTest::mouseRelease(a, Qt::LeftButton, {}, over(kRightCtrl));
        QVERIFY(painted.isEmpty());
    }

    void assignmentsShowAsLookAndTooltip() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        // Called through the interface, as code that knows just AssignmentView would do it.
        AssignmentView& view = picture;
        view.ShowAssignment(kKeyA, {"A: macro 1", true});
        // The flag of the description turns into the selected look and its text into the tooltip.
        // Both must also go back when the assignment is removed.
        QVERIFY(picture.Button(kKeyA)->Selected());
        QCOMPARE(picture.Button(kKeyA)->ToolTipText(), QStringLiteral("A: macro 1"));
        view.ShowAssignment(kKeyA, {"A", false});
        QVERIFY(!picture.Button(kKeyA)->Selected());
        QCOMPARE(picture.Button(kKeyA)->ToolTipText(), QStringLiteral("A"));
        view.ShowAssignment(control::kApply, {"not a key", true});  // not the picture's: ignored
    }

    // A key's name is its description, and it changes with it.
    void aKeysNameIsItsDescription() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        AssignmentView& view = picture;
        view.ShowAssignment(kKeyA, {"A — remapped (key: B)", true});
        // The accessible name is what screen readers announce, so it has to carry the same text as
        // the description, non-ASCII characters included.
        QCOMPARE(picture.Button(kKeyA)->accessibleName(), QStringLiteral("A — remapped (key: B)"));
        view.ShowAssignment(kKeyA, {"A", false});
        QCOMPARE(picture.Button(kKeyA)->accessibleName(), QStringLiteral("A"));
    }

    // Left and right stay in a row; up and down go to the nearest row, to its key nearest by
    // centre. Rows are staggered as on a keyboard; keys not shown are passed over.
    void theArrowsWalkToTheNeighbouringKey() {
        // The position in this list is the key's index in the cases below. The empty rectangle
        // keeps place 6 occupied, so a hidden key does not shift the indices after it.
        const std::vector<QRect> keys = {
            {0, 0, 20, 20},  // 0 Esc
            {0, 30, 20, 20},
            {25, 30, 20, 20},
            {50, 30, 20, 20},  // 1 2 3
            {0, 55, 30, 20},
            {35, 55, 20, 20},    // Tab Q
            QRect(),             // 6 not shown
            {80, 30, 20, 20},    // 7 beyond the hidden one
            {200, 200, 20, 30},  // 8
            {230, 212, 20, 40},  // 9: taller, below 8, and its height reaches back over 8
        };
        using D = WalkDirection;
        // Stands for "no key that way"; any number beyond the ten indices would do.
        constexpr std::size_t kNone = 99;
        // Up from 5, whose centre is at x = 45, meets centres 10, 35, 60 and 90 in the row above
        // and picks 35, which is key 2. Down from 8 reaches 9 because 9's centre, y = 232, lies
        // below 8's lower edge at 230, although 8's centre at 215 is within 9's height. From the
        // hidden key 6 there is no way on.
        const std::tuple<std::size_t, D, std::size_t> cases[] = {
            {1, D::Right, 2},  {3, D::Right, 7},     {7, D::Right, kNone}, {1, D::Left, kNone},
            {5, D::Up, 2},     {3, D::Down, 5},      {0, D::Down, 1},      {4, D::Up, 1},
            {0, D::Up, kNone}, {6, D::Right, kNone}, {5, D::Down, 8},      {8, D::Down, 9}};
        for (const auto& [from, direction, expected] : cases) {
            const std::optional<std::size_t> next = NextKey(keys, from, direction);
            QVERIFY2(next.value_or(kNone) == expected,
                     qPrintable(QStringLiteral("from %1 direction %2: %3")
                                    .arg(from)
                                    .arg(static_cast<int>(direction))
                                    .arg(next.value_or(kNone))));
        }
    }

    // The picture's keys are one Tab stop, the key last walked to; the arrows move the focus
    // over the keys that take clicks.
    void theKeysAreOneTabStopWalkedWithTheArrows() {
        QWidget window;
        window.resize(400, 300);
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        window.show();
        // Keyboard focus is given only in an active window; being exposed, which is enough for the
        // mouse tests, would not do here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Counts the keys that Tab can reach. It has to stay at 1 after each step: with 0 the
        // keyboard could not enter the picture, with more Tab would stop inside it several times.
        const auto stops = [&] {
            int count = 0;
            for (QWidget* key : picture.WalkedKeys())
                count += (key->focusPolicy() & Qt::TabFocus) != 0 ? 1 : 0;
            return count;
        };
        QCOMPARE(stops(), 1);
        QCOMPARE(picture.TabStop(), picture.Button(GKeyControlId(1)));  // first in reading order
        // Focus that arrives without the arrows, by Tab or a click, must move the Tab stop as
        // well.
        picture.Button(kKeyA)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(picture.Button(kKeyA)->hasFocus());
        // A, Fn, right Ctrl and F1 make a row; G9 lies in the nearest row above it, then G1
        // (G6 takes no clicks).
        const std::pair<Qt::Key, int> walk[] = {
            {Qt::Key_Right, kFnControlId},  {Qt::Key_Right, kRightCtrl}, {Qt::Key_Right, kF1},
            {Qt::Key_Right, kF1},           {Qt::Key_Left, kRightCtrl},  {Qt::Key_Up, 1143},
            {Qt::Key_Up, GKeyControlId(1)}, {Qt::Key_Down, 1143}};
        // Each press goes to whatever has the focus, so a step starts where the last one ended.
        // The second Right on F1 finds no key and leaves the focus there. Down from G1 lands on G9
        // (1143) although A lies straight below, because the nearest row is chosen before the
        // nearest key in it.
        for (const auto& [key, expected] : walk) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(QApplication::focusWidget(), picture.Button(expected));
            QCOMPARE(picture.TabStop(), picture.Button(expected));
            QCOMPARE(stops(), 1);
        }
    }

    // Rows from top to bottom, each from left to right; a widget joins the row of the first
    // widget whose height holds its centre.
    void theTabOrderIsTheReadingOrder() {
        // "left" has its centre at y = 15, inside the height 0 to 20 of "right", so the two share
        // a row and x decides. "lower-left" starts two pixels below "lower-right" but joins its
        // row the same way. Sorting by y alone would give the opposite order in both rows.
        QWidget window;
        const std::pair<const char*, QRect> places[] = {{"right", {100, 0, 20, 20}},
                                                        {"lower-right", {50, 38, 20, 20}},
                                                        {"left", {0, 5, 20, 20}},
                                                        {"lower-left", {0, 40, 20, 20}}};
        std::vector<QWidget*> widgets;
        for (const auto& [name, place] : places) {
            // The window is the parent and deletes these widgets when it goes out of scope.
            auto* widget = new QWidget(&window);
            widget->setObjectName(QString::fromLatin1(name));
            widget->setGeometry(place);
            widgets.push_back(widget);
        }
        QStringList order;
        for (QWidget* widget : InReadingOrder(widgets))
            order << widget->objectName();
        QCOMPARE(order, (QStringList{"left", "right", "lower-left", "lower-right"}));
    }

    // A G-key looks selected when its record holds an assignment. G-key n of the first bank has
    // record 256 + n - 1, so G9 is at 264.
    void theGKeyLooksFollowTheirRecords() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        std::vector<KeyAssignment> layer(kLayerRecordCount);
        layer[256].type = AssignMacro;   // G1
        layer[264].type = AssignMacro;   // G9
        layer[265].type = AssignMacro;   // the second bank's G1 has no button
        layer[0x1E].type = AssignMacro;  // key A is not a G-key
        // Selected beforehand without a record behind it, to show that the refresh also clears
        // looks and does not just set them.
        picture.Button(GKeyControlId(2))->SetSelected(true);
        // The span has a fixed length, so the vector must hold exactly kLayerRecordCount records,
        // as it was created above.
        picture.RefreshGKeyLooks(std::span<const KeyAssignment, kLayerRecordCount>(layer));
        for (int n = 1; n <= kGKeyButtonCount; ++n) {
            QVERIFY2(picture.Button(GKeyControlId(n))->Selected() == (n == 1 || n == 9),
                     QByteArray::number(n));
        }
        QVERIFY(!picture.Button(kKeyA)->Selected());
    }

    void theTopRowFollowsTheStoredVariantAndFlipsBothWays() {
        struct Case {
            std::optional<SettingValue> stored;
            bool functionKeys;  // F1-F4 rather than D1-D6
            const char* storedByFlip;
        };
        const Case cases[] = {
            {std::nullopt, true, "1"},      {std::string("0"), true, "1"},
            {std::string("1"), false, "0"}, {std::string("5"), false, "0"},  // any number but 0
            {std::string("x"), true, "1"},  // no number at all reads as 0
            {std::uint32_t{1}, false, "0"},
        };
        for (const Case& c : cases) {
            init();
            // Three ways to begin: text, a number, or nothing written at all. The third relies on
            // the empty store that init() has just made.
            if (const auto* text = c.stored ? std::get_if<std::string>(&*c.stored) : nullptr) {
                settings_->WriteString(kProfileStoreKey, "Flip", *text);
            } else if (c.stored) {
                settings_->WriteDword(kProfileStoreKey, "Flip", std::get<std::uint32_t>(*c.stored));
            }
            QWidget window;
            KeyboardPicture picture(window, *settings_);
            picture.Place(Layout(), surfaces_);
            // True only if the arrows and all ten keys agree. With the function keys on, both
            // arrows show their "down" tiles (1 and 3), F1-F4 are enabled and D1-D6 are not;
            // otherwise it is the other way round.
            const auto shows = [&](bool functionKeys) {
                bool ok =
                    Near(Shown(*picture.Button(kLeftArrow)), kArrowTiles[functionKeys ? 1 : 0]) &&
                    Near(Shown(*picture.Button(kRightArrow)), kArrowTiles[functionKeys ? 3 : 2]);
                for (int i = 0; i < 4; ++i)
                    ok = ok && picture.Button(kF1 + i)->isEnabled() == functionKeys;
                for (int i = 0; i < 6; ++i)
                    ok = ok && picture.Button(kD1 + i)->isEnabled() == !functionKeys;
                return ok;
            };
            const QByteArray what = QByteArray("stored by flip ") + c.storedByFlip;
            QVERIFY2(shows(c.functionKeys), what);
            // Each flip button toggles the row, whichever side it is on. The left one leaves the
            // starting state and the right one returns to it, so both directions are covered from
            // either start.
            QVERIFY(picture.OfferCommand(kFlipLeft));
            // The flip writes a plain "0" or "1" whatever was there before: a stored "5" counts as
            // flipped, so it becomes "0".
            QVERIFY2(settings_->ReadString(kProfileStoreKey, "Flip") == c.storedByFlip, what);
            QVERIFY2(shows(!c.functionKeys), what);
            QVERIFY(picture.OfferCommand(kFlipRight));
            QVERIFY2(shows(c.functionKeys), what);
        }
    }

    void theBracketShowsItsNormalPictureUnlessSelected() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        CPngButton& bracket = *picture.Button(kFlipBracket);
        bracket.setDown(true);
        // Pressing must not change the bracket, although other buttons have a picture for it. The
        // surfaces are flat pixmaps and not JPEG, so the colours can be compared exactly.
        QCOMPARE(Shown(bracket), QColor(Qt::gray));
        bracket.setDown(false);
        bracket.SetSelected(true);
        QCOMPARE(Shown(bracket), QColor(Qt::blue));
    }

    // KeyClicked carries the control id, the index of the key's record and whether only macros may
    // be assigned. For ordinary keys the record is the number in the layout key: KEY_09D gives
    // 0x9D.
    void aClickAsksForTheButtonsKey() {
        struct Case {
            KeyboardPicture::Mode mode;
            int id;
            int record;
            bool macroOnly;
        };
        using Mode = KeyboardPicture::Mode;
        const Case cases[] = {
            {Mode::Assign, kKeyA, 0x1E, false},
            {Mode::Assign, kRightCtrl, 0x9D, false},
            {Mode::Assign, GKeyControlId(1), 256, false},
            {Mode::Paint, GKeyControlId(1), 256, false},
            {Mode::Assign, GKeyControlId(9), 264, true},
            {Mode::Assign, control::kMacro, 264, true},  // the macro button stands for G9
            {Mode::Paint, control::kMacro, 264, true},
        };
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        const CIniFile layout = Layout();
        picture.Place(layout, surfaces_);
        // On the stack but a child of the window. Being declared later it is destroyed first and
        // leaves the window's list of children, so the window does not try to delete it.
        CPngButton macro(&window);
        PlaceMainButton(macro, layout, {control::kMacro, "FUNC_MACRO", ControlKind::SkinButton},
                        surfaces_);
        QVERIFY2(!picture.OfferCommand(control::kMacro), "not the picture's until it knows it");
        picture.SetMacroButton(&macro);
        for (const Case& c : cases) {
            picture.SetMode(c.mode);
            QSignalSpy asked(&picture, &KeyboardPicture::KeyClicked);
            QVERIFY(picture.OfferCommand(c.id));
            QCOMPARE(asked.count(), 1);
            // The macro button keeps its own id here although the record is G9's, so the receiver
            // can later restore the looks of the button that was clicked.
            QCOMPARE(asked.front().at(0).toInt(), c.id);
            QCOMPARE(asked.front().at(1).toInt(), c.record);
            QCOMPARE(asked.front().at(2).toBool(), c.macroOnly);
        }
        for (Mode mode : {Mode::Assign, Mode::Paint}) {
            picture.SetMode(mode);
            QSignalSpy asked(&picture, &KeyboardPicture::KeyClicked);
            QSignalSpy painted(&picture, &KeyboardPicture::KeyPainted);
            for (int n = 6; n <= 8; ++n) {
                // Both ways in are tried: the command as the window offers it, which is taken and
                // dropped, and a real click, which the disabled button ignores.
                QVERIFY(picture.OfferCommand(GKeyControlId(n)));
                picture.Button(GKeyControlId(n))->click();
            }
            QCOMPARE(asked.count() + painted.count(), 0);
        }
    }

    void fnAndTheAlternativeTopRowAreOnlyPainted() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        picture.FlipTopRow();  // D1-D6 take clicks
        QSignalSpy asked(&picture, &KeyboardPicture::KeyClicked);
        QSignalSpy painted(&picture, &KeyboardPicture::KeyPainted);
        // The ids are taken, so the window does not go on looking for a handler, but they have no
        // record to assign and must not ask for one.
        for (int id : {kFnControlId, kD1, kD1 + 5})
            QVERIFY(picture.OfferCommand(id));
        QCOMPARE(asked.count() + painted.count(), 0);
        picture.SetMode(KeyboardPicture::Mode::Paint);
        QVERIFY(picture.OfferCommand(kD1 + 5));
        QCOMPARE(painted.count(), 1);
        QCOMPARE(painted.front().front().toInt(), kD1 + 5);
    }

    // Steps through the looks in order of precedence: pressed wins over asking, and asking wins
    // over the assigned look. Nobody answers KeyClicked here, so the asking look stays until
    // RestoreLooks is called.
    void anAskingButtonLooksHoveredUntilItsLooksAreRestored() {
        const QColor normal = Qt::gray, over(255, 130, 0), down = Qt::red, disabled = Qt::blue;
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        const CIniFile layout = Layout();
        picture.Place(layout, surfaces_);
        CPngButton& a = *picture.Button(kKeyA);
        QCOMPARE(Shown(a), normal);
        QVERIFY(picture.OfferCommand(kKeyA));
        QCOMPARE(Shown(a), over);
        a.setDown(true);
        QCOMPARE(Shown(a), down);
        a.setDown(false);
        // The new assignment is recorded at once but stays hidden beneath the hovered look; it
        // appears only after RestoreLooks below.
        picture.ShowAssignment(kKeyA, {"A: macro 1", true});  // the dialog's OK
        QCOMPARE(Shown(a), over);
        a.setEnabled(false);
        QVERIFY2(Shown(a).lightness() < normal.lightness() / 2, "the normal picture, darkened");
        a.setEnabled(true);
        picture.RestoreLooks(kKeyA);
        QCOMPARE(Shown(a), disabled);  // assigned keys show the disabled picture
        picture.ShowAssignment(kKeyA, {"A", false});
        QCOMPARE(Shown(a), normal);

        CPngButton macro(&window);
        PlaceMainButton(macro, layout, {control::kMacro, "FUNC_MACRO", ControlKind::SkinButton},
                        surfaces_);
        picture.SetMacroButton(&macro);
        // The macro button is made by PlaceMainButton, not by the picture, but it follows the same
        // cycle once the picture knows it.
        QVERIFY(picture.OfferCommand(control::kMacro));
        QCOMPARE(Shown(macro), over);
        picture.RestoreLooks(control::kMacro);
        QCOMPARE(Shown(macro), normal);
        macro.SetSelected(true);
        QCOMPARE(Shown(macro), down);  // the window's own buttons show pressed when selected
    }

    // A frame with outlines replaces the colours of the keys it holds, a dark one clears colours
    // and selected looks alike, and a per-key one leaves everything as the user painted it.
    void aPreviewFrameShowsItsLookOnTheKeys() {
        const QColor red = Qt::red, green = Qt::green, blue = Qt::blue;
        const int g1 = GKeyControlId(1);
        struct Case {
            PreviewLook look;
            std::optional<QColor> a, rightCtrl, fn, g1;
            bool selectedLooksKept;
        };
        // Before each frame: A and G1 assigned, Fn and G1 lit blue, right Ctrl lit red.
        // The frame lights A red and right Ctrl green and has Fn off.
        const Case cases[] = {
            {PreviewLook::kOutlines, red, green, std::nullopt, blue, true},
            {PreviewLook::kDark, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
            {PreviewLook::kPerKeyColours, std::nullopt, red, blue, blue, true},
        };
        for (const Case& c : cases) {
            const QByteArray what = QByteArray::number(static_cast<int>(c.look));
            QWidget window;
            KeyboardPicture picture(window, *settings_);
            picture.Place(Layout(), surfaces_);
            picture.ShowAssignment(kKeyA, {"A: macro 1", true});
            picture.ShowAssignment(g1, {"G1: macro 1", true});
            picture.ShowKeyColour(kFnControlId, {0, 0, 255});
            picture.ShowKeyColour(g1, {0, 0, 255});
            picture.ShowKeyColour(kRightCtrl, {255, 0, 0});
            // The frame holds the table's keys and Fn but no G-keys. That is why G1 keeps its blue
            // under kOutlines, while Fn, which is in the frame without a colour, goes dark.
            PreviewFrame frame = DarkFrame(c.look);
            SetOutline(frame, kKeyA, {255, 0, 0});
            SetOutline(frame, kRightCtrl, {0, 255, 0});
            picture.ShowPreviewFrame(frame);
            QVERIFY2(OutlineOf(*picture.Button(kKeyA)) == c.a, what);
            QVERIFY2(OutlineOf(*picture.Button(kRightCtrl)) == c.rightCtrl, what);
            QVERIFY2(OutlineOf(*picture.Button(kFnControlId)) == c.fn, what);
            QVERIFY2(OutlineOf(*picture.Button(g1)) == c.g1, what);
            // Tells the dark look apart from one that merely lacks outlines: it also takes away
            // the selected look that shows an assignment.
            QVERIFY2(picture.Button(kKeyA)->Selected() == c.selectedLooksKept, what);
            QVERIFY2(picture.Button(g1)->Selected() == c.selectedLooksKept, what);
        }
    }

    void aKeyColourShowsOnKeysGKeysAndFnOnly() {
        struct Case {
            int id;
            bool shown;
        };
        const Case cases[] = {
            {kKeyA, true},        {GKeyControlId(1), true}, {GKeyControlId(9), true},
            {kFnControlId, true}, {kBankIndicator, false},  {kD1, false},
            {kFlipBracket, false}};
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        for (const Case& c : cases) {
            picture.ShowKeyColour(c.id, {12, 34, 56});
            // The buttons that cannot be lit must ignore the colour quietly, so a caller may pass
            // any of the picture's ids.
            QVERIFY2(OutlineOf(*picture.Button(c.id)) ==
                         (c.shown ? std::optional(QColor(12, 34, 56)) : std::nullopt),
                     QByteArray::number(c.id));
        }
        // The outline replaces the picture: a 2-pixel frame in the key's colour, corners
        // included, and nothing of it inside.
        const QImage drawn = picture.Button(kFnControlId)->grab().toImage();
        // Indices of the last column and row. On a 30 x 30 button both are 29, so the frame covers
        // 0, 1, 28 and 29, and the pixels (2, 2) and (27, 27) are the first ones inside.
        const int right = drawn.width() - 1;
        const int bottom = drawn.height() - 1;
        const QPoint frame[] = {{0, 0},          {1, 1},
                                {right, 0},      {right - 1, 1},
                                {0, bottom},     {1, bottom - 1},
                                {right, bottom}, {right - 1, bottom - 1},
                                {0, bottom / 2}, {right - 1, bottom / 2}};
        for (const QPoint& at : frame)
            QVERIFY2(drawn.pixelColor(at) == QColor(12, 34, 56),
                     qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        QVERIFY(drawn.pixelColor(2, 2) != QColor(12, 34, 56));
        QVERIFY(drawn.pixelColor(right - 2, bottom - 2) != QColor(12, 34, 56));
    }

    // Preview frames arrive over and over, mostly with few changes, so setting a look that a
    // button already has must not cause a paint.
    void onlyTheKeysWhoseLookChangedAreRepainted() {
        QWidget window;
        window.resize(400, 300);
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        PaintCounter counter;
        CPngButton& a = *picture.Button(kKeyA);
        CPngButton& ctrl = *picture.Button(kRightCtrl);
        CPngButton& g1 = *picture.Button(GKeyControlId(1));
        // The window is watched too: a button is painted over its parent, so each repaint of a
        // button also makes the window paint the area under it.
        for (QWidget* watched : std::initializer_list<QWidget*>{&a, &ctrl, &g1, &window})
            watched->installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PreviewFrame frame = DarkFrame(PreviewLook::kOutlines);
        SetOutline(frame, kKeyA, {255, 0, 0});
        SetOutline(frame, kRightCtrl, {0, 255, 0});
        picture.ShowPreviewFrame(frame);
        g1.SetSelected(true);
        // Paints the starting state now. Otherwise its pending updates would be counted together
        // with the change under test.
        PaintPending(window);
        // The same frame again, with only A's colour changed; G1 selected again.
        counter.Clear();
        // Right Ctrl keeps its green in the frame, so it is set again to the same value and must
        // stay unpainted.
        SetOutline(frame, kKeyA, {0, 0, 255});
        picture.ShowPreviewFrame(frame);
        g1.SetSelected(true);
        PaintPending(window);
        QCOMPARE(counter.paints[&a], 1);
        QCOMPARE(counter.paints[&ctrl], 0);
        QCOMPARE(counter.paints[&g1], 0);
        // Beneath the keys, the window paints where A is and nowhere else.
        QCOMPARE(counter.painted[&window], QRegion(a.geometry()));
        // An outline that is off stays off whatever colour comes with it.
        ctrl.SetOutline(false, Qt::white);
        // Uses up the paint that switching the outline off has caused, so the next step differs
        // from this one in the colour alone.
        PaintPending(window);
        counter.Clear();
        ctrl.SetOutline(false, Qt::black);
        PaintPending(window);
        QCOMPARE(counter.paints[&ctrl], 0);
        counter.Clear();
        // A loses its blue outline and G1 its selected look, so each is painted once. Right Ctrl
        // has neither at this point and needs no paint.
        picture.LightingColoursOff();
        PaintPending(window);
        QCOMPARE(counter.paints[&a], 1);
        QCOMPARE(counter.paints[&ctrl], 0);
        QCOMPARE(counter.paints[&g1], 1);
    }

    // LightingColoursOff clears the selected looks together with the outlines. Whoever leaves the
    // lighting view must therefore call RedrawAssignments afterwards, or assigned keys keep
    // looking unassigned.
    void theAssignmentLooksComeBackAfterTheLightingColours() {
        QWidget window;
        KeyboardPicture picture(window, *settings_);
        picture.Place(Layout(), surfaces_);
        ConfigStore store;
        // Written to the profile that RedrawAssignments is asked to draw below; both must name
        // profile 0.
        LayerOf(store.Config().Table(), 0)[0x1E] = {AssignKey, 0, 48, 0, 0};  // A, first profile
        const testing::FakeTexts texts({});
        picture.RedrawAssignments(store, texts, 0);
        CPngButton& a = *picture.Button(kKeyA);
        const QString tooltip = a.ToolTipText();
        QVERIFY(a.Selected());
        picture.ShowKeyColour(kKeyA, {255, 0, 0});
        picture.LightingColoursOff();
        // Gray and not blue: the assignment still exists in the store, but the key does not show
        // it until the next redraw.
        QVERIFY(!a.Selected() && !a.Outline());
        QCOMPARE(Shown(a), QColor(Qt::gray));
        picture.RedrawAssignments(store, texts, 0);
        QVERIFY(a.Selected());
        QCOMPARE(a.ToolTipText(), tooltip);
        QCOMPARE(Shown(a), QColor(Qt::blue));  // the assigned look
    }

    // Checks the panel as the window uses it: placed once, relabelled whenever the language
    // changes, and offered each command.
    void theLightingPanelIsPlacedHiddenAndLabelled() {
        SettingsStore settings(Folder() + "settings.ini");
        // Two files with the same key and different texts, so the label shows which one was read.
        // Both streams are temporaries and are closed before Language is created.
        std::ofstream(Folder() + "Lang0409.ini") << "[LIGHT]\nUsb=Report rate\n";
        std::ofstream(Folder() + "Lang0407.ini") << "[LIGHT]\nUsb=Abfragerate\n";
        Language language(Folder(), settings, [] { return std::uint16_t{0x0409}; });
        QWidget window;
        LightingPanel panel(window);
        panel.Place(Layout(), surfaces_);
        // Going through the program's own table means that a control added there is checked here
        // without a change to this test.
        for (const LightingControl& control : kLightingControls) {
            QWidget* widget = panel.Control(control.id);
            QVERIFY2(widget != nullptr, control.layoutKey);
            QCOMPARE(widget->parentWidget(), &window);
            QVERIFY2(widget->isHidden(), control.layoutKey);
        }
        QVERIFY(panel.Control(kKeyA) == nullptr);
        QCOMPARE(panel.Control(control::kModeList)->geometry(), QRect(10, 150, 100, 20));
        QVERIFY(qobject_cast<CPngButton*>(panel.Control(1147)) != nullptr);  // report rate
        auto* usb = qobject_cast<QLabel*>(panel.Control(1204));
        QVERIFY(usb != nullptr);
        WindowPart& part = panel;
        part.SetTexts(language, 1);
        // The second argument selects the language, not the id the function above supplies: 1
        // gives the text of Lang0407.ini, 0 that of Lang0409.ini. Switching back shows that the
        // labels can be set any number of times.
        QCOMPARE(usb->text(), QStringLiteral("Abfragerate"));
        part.SetTexts(language, 0);
        QCOMPARE(usb->text(), QStringLiteral("Report rate"));
        QSignalSpy chosen(&panel, &LightingPanel::ReportRateChosen);
        // The command of one entry in the report rate choice; the panel turns it into the signal's
        // value 2, so the receiver need not know the control ids.
        QVERIFY(part.OfferCommand(1169));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 2);
        QVERIFY2(!part.OfferCommand(1006), "the window's own commands are not the panel's");
    }

    // The value label next to a slider follows the slider's position and the visibility of the
    // slider's caption; the letters of the colour fields follow their fields.
    void theSlidersShowTheirValuesAndTheLettersGoWithTheirFields() {
        QWidget window;
        LightingPanel panel(window);
        panel.Place(Layout(), surfaces_);
        auto* slider = panel.As<PictureSlider>(1178);
        QLabel* value = panel.SliderValue(1178);
        QVERIFY(value != nullptr);
        // 1172 is the slider's caption and not a slider, so it has no value label.
        QVERIFY(panel.SliderValue(1172) == nullptr);
        // The 0 in the middle shows that the lowest position is written out as "0" and not left
        // empty. The last position, 5, is where the user's step below starts.
        for (int position : {3, 0, 5}) {
            slider->SetPosition(position);  // as a reload places it
            QCOMPARE(value->text(), QString::number(position));
        }
        // Takes the path of a key or mouse action and not of SetPosition; one step down from 5
        // gives 4, in the label and in the tooltip.
        slider->triggerAction(QAbstractSlider::SliderSingleStepSub);  // as the user moves it
        QCOMPARE(value->text(), QStringLiteral("4"));
        QCOMPARE(slider->toolTip(), QStringLiteral("4"));
        QWidget& label = *panel.Control(1172);
        label.show();
        // The window is never shown, so isVisible() would be false throughout. isVisibleTo asks
        // whether the label would be seen if the window were.
        QVERIFY(value->isVisibleTo(&window));
        label.hide();
        QVERIFY2(!value->isVisibleTo(&window), "the value shows with the slider's label");

        QWidget& field = *panel.Control(1208);
        QLabel& letter = *panel.FieldLetter(1208);
        // The letter stands entirely to the left of its field and level with it, whatever place
        // the layout gives the field.
        QVERIFY(letter.geometry().right() < field.geometry().left());
        QCOMPARE(letter.geometry().top(), field.geometry().top());
        // Shown first and hidden second, because the panel starts hidden and the other order would
        // not notice a call that does nothing.
        for (bool shown : {true, false}) {
            panel.ShowColourFields(shown);
            QCOMPARE(field.isHidden(), !shown);
            QCOMPARE(letter.isHidden(), !shown);
        }
    }
};

}  // namespace tarnix

// Makes a main() that creates the application object, which widgets need, and runs the tests. The
// class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be included
// after it, at the end.
QTEST_MAIN(tarnix::WindowPartsTest)
#include "window_parts_test.moc"
