// The lighting view's own controls: the picture slider, the skin picture and the colour button.
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

#include "ui/skin/focus_mark.h"
#include "widgets/colour_button.h"
#include "widgets/picture_slider.h"
#include "widgets/skin_picture.h"

namespace tarnix {

namespace {

// A picture of a single colour can be stretched or cropped without changing what a test reads from
// it, so the default size of 12 by 6 need not match the widget that shows it.
QPixmap OneColour(const QColor& colour, QSize size = {12, 6}) {
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

// Renders the widget off screen with grab(), which also works for a widget that was not shown. The
// middle is taken from the image's own size, so it stays the middle when the screen scales pixels;
// a 60 by 20 image is read at (30, 10).
QColor Middle(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Takes the first argument of each recorded signal in the order of arrival. Comparing the whole
// list, and not just the last entry, also catches a signal that was sent twice or too early.
std::vector<int> Positions(const QSignalSpy& spy) {
    std::vector<int> positions;
    for (const QList<QVariant>& signal : spy)
        positions.push_back(signal.front().toInt());
    return positions;
}

// Each position has a colour of its own, so one pixel is enough to tell which picture the slider
// draws.
const QColor kPositionColours[PictureSlider::kPositions] = {Qt::red,  Qt::green,   Qt::blue,
                                                            Qt::cyan, Qt::magenta, Qt::yellow};

std::array<QPixmap, PictureSlider::kPositions> PositionPictures() {
    std::array<QPixmap, PictureSlider::kPositions> pictures;
    for (int n = 0; n < PictureSlider::kPositions; ++n)
        pictures[static_cast<std::size_t>(n)] = OneColour(kPositionColours[n]);
    return pictures;
}

}  // namespace

class LightingControlsTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs each row on a fresh slider and compares two things: the list of Moved signals and the
    // position the slider ends on. A row with an empty list demands that the slider stays silent.
    void theSliderReportsTheUsersMovesOnly() {
        using Action = std::function<void(PictureSlider&)>;
        // Builds an action that clicks at x. The inner lambda copies x, because the argument is
        // gone by the time the row runs. Height 5 is half way down the 10 pixel high slider.
        const auto click = [](int x) {
            return [x](PictureSlider& s) { QTest::mouseClick(&s, Qt::LeftButton, {}, {x, 5}); };
        };
        const auto key = [](Qt::Key k) {
            return [k](PictureSlider& s) { QTest::keyClick(&s, k); };
        };
        // The slider is 101 pixels wide: position n lies at x = 20n.
        struct Case {
            const char* what;
            // False leaves the slider to the style, so the keys are tried both with and without
            // pictures.
            bool pictures;
            // The program places the slider here before the action runs.
            int start;
            Action action;
            // The positions that Moved must carry, in order.
            std::vector<int> moved;
            int end;
        };
        // The two middle clicks lie on either side of x = 50, half way between positions 2 and 3:
        // 49 is 9 pixels from 40 and 11 from 60, so it goes to 2, while 51 goes to 3.
        const Case cases[] = {
            {"click at the right end", true, 0, click(100), {5}, 5},
            {"click at the left end", true, 3, click(0), {0}, 0},
            {"click nearest to 2", true, 0, click(49), {2}, 2},
            {"click nearest to 3", true, 0, click(51), {3}, 3},
            {"click on the position it has", true, 4, click(80), {}, 4},
            {"drag to the right end",
             true,
             1,
             [](PictureSlider& s) {
                 // The press at x = 20 is on position 1, where the slider already is, so it
                 // reports nothing. The move to 61 is nearest to 60 and reports 3, and the move to
                 // 150 reports 5. The release at the same point adds no third signal.
                 QTest::mousePress(&s, Qt::LeftButton, {}, {20, 5});
                 QTest::mouseMove(&s, {61, 5});
                 QTest::mouseMove(&s, {150, 5});  // beyond the end: the last position
                 QTest::mouseRelease(&s, Qt::LeftButton, {}, {150, 5});
             },
             {3, 5},
             5},
            {"right arrow", true, 2, key(Qt::Key_Right), {3}, 3},
            {"left arrow", false, 2, key(Qt::Key_Left), {1}, 1},
            {"page up", true, 2, key(Qt::Key_PageUp), {3}, 3},
            {"end", false, 1, key(Qt::Key_End), {5}, 5},
            {"right arrow at the end", true, 5, key(Qt::Key_Right), {}, 5},
            {"placed by the program", true, 0, [](PictureSlider& s) { s.SetPosition(4); }, {}, 4},
        };
        for (const Case& c : cases) {
            QWidget window;
            PictureSlider slider(&window);
            // A width of 101 leaves 100 pixels between the first and the last x, five steps of 20.
            // Another width would shift the positions that the rows click on.
            slider.setGeometry(0, 0, 101, 10);
            if (c.pictures) slider.SetPictures(PositionPictures());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The spy listens before SetPosition, so a signal sent for a move by the program would
            // stand first in the list and fail the row.
            QSignalSpy moved(&slider, &PictureSlider::Moved);
            slider.SetPosition(c.start);
            c.action(slider);
            // The rows share this line, so the row's text is what tells a failure apart.
            QVERIFY2(Positions(moved) == c.moved, c.what);
            QVERIFY2(slider.value() == c.end, c.what);
        }
    }

    void theSliderShowsThePictureOfItsPosition() {
        PictureSlider slider;
        slider.resize(60, 20);
        std::array<QPixmap, PictureSlider::kPositions> pictures = PositionPictures();
        pictures[3] = QPixmap();  // position 3 is left to the style
        slider.SetPictures(pictures);
        for (int n = 0; n < PictureSlider::kPositions; ++n) {
            slider.SetPosition(n);
            const QColor shown = Middle(slider);
            // Position 3 has no picture and its look depends on the style, so no exact colour can
            // be demanded. The check is that the picture of neither neighbour, blue for 2 or
            // magenta for 4, is left standing there.
            QVERIFY2(n == 3 ? shown != kPositionColours[2] && shown != kPositionColours[4]
                            : shown == kPositionColours[n],
                     QByteArray::number(n));
        }
    }

    void aSkinPictureShowsItsPictureAndReportsLeftClicks() {
        QWidget window;
        SkinPicture picture(&window);
        picture.setGeometry(10, 10, 40, 20);
        QVERIFY(picture.Picture().isNull());
        // The picture is 4 by 2 and the widget 40 by 20. The pixel read is (20, 10), which a
        // picture drawn at its own size in the top left corner would not reach.
        picture.SetPicture(OneColour(Qt::darkGreen, {4, 2}));
        QCOMPARE(Middle(picture), QColor(Qt::darkGreen));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(&picture, &SkinPicture::Clicked);
        QTest::mouseClick(&picture, Qt::RightButton, {}, {5, 5});
        QTest::mousePress(&picture, Qt::LeftButton, {}, {5, 5});
        // The widget is 40 wide, so x = 45 is past its right edge. A press inside that is released
        // there must not count as a click.
        QTest::mouseRelease(&picture, Qt::LeftButton, {}, {45, 5});  // let go outside
        QCOMPARE(clicked.count(), 0);
        // (39, 19) is the last pixel inside the 40 by 20 widget, so the whole area up to its
        // corner takes clicks.
        QTest::mouseClick(&picture, Qt::LeftButton, {}, {39, 19});
        QCOMPARE(clicked.count(), 1);
    }

    // A picture that takes clicks is a button for the keyboard and for screen readers; the
    // focused picture and picture slider wear the focus mark. Any other picture is a graphic.
    void aPictureThatTakesClicksIsReachedByKeyboard() {
        QWidget window;
        window.resize(200, 100);
        SkinPicture plain(&window);
        SkinPicture control(&window);
        PictureSlider slider(&window);
        plain.setGeometry(0, 0, 40, 20);
        control.setGeometry(50, 0, 40, 20);
        slider.setGeometry(100, 0, 60, 20);
        for (SkinPicture* picture : {&plain, &control})
            picture->SetPicture(OneColour(Qt::darkGray, {40, 20}));
        slider.SetPictures(PositionPictures());
        // The focus policy is the one thing set differently for the two pictures, so the roles
        // checked next must follow from it.
        control.setFocusPolicy(Qt::TabFocus);
        QCOMPARE(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::Graphic);
        QCOMPARE(QAccessible::queryAccessibleInterface(&control)->role(), QAccessible::Button);
        window.show();
        // Waits for the window to be active and not just exposed, since a widget gets the keyboard
        // focus only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (QWidget* focused : std::initializer_list<QWidget*>{&control, &slider}) {
            focused->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(focused->hasFocus());
            // The corner pixel belongs to the mark. The pictures fill their widgets, so without
            // the mark a picture's colour would be read here.
            QCOMPARE(focused->grab().toImage().pixelColor(0, 0), FocusMarkColour());
        }
        QVERIFY(plain.grab().toImage().pixelColor(0, 0) != FocusMarkColour());
        // The loop left the focus on the slider, so the picture takes it back before the keys are
        // sent.
        control.setFocus(Qt::TabFocusReason);
        QSignalSpy clicks(&control, &SkinPicture::Clicked);
        QTest::keyClick(&control, Qt::Key_Space);
        QTest::keyClick(&control, Qt::Key_Return);
        QTest::keyClick(&control, Qt::Key_A);
        // Space and Return click once each and the letter A does not, which makes two.
        QCOMPARE(clicks.count(), 2);
        // A screen reader presses the button through this action and not through a key, and it
        // must lead to the same signal.
        QAccessible::queryAccessibleInterface(&control)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.count(), 3);
    }

    void theColourButtonsChoiceShowsAndReportsWhatWasPicked() {
        const QColor start(10, 20, 30);
        const QColor automatic(200, 100, 50);
        const QColor fromDialog(1, 2, 3);
        // Builds an action that finds a choice in the popup by its object name and clicks it. A
        // missing choice is recorded as a failure, and the QVERIFY2 then leaves only this lambda,
        // so the row goes on to its own checks.
        const auto choose = [](const char* name) {
            return [name](QWidget& popup) {
                auto* choice = popup.findChild<QAbstractButton*>(QString::fromLatin1(name));
                QVERIFY2(choice != nullptr, name);
                QTest::mouseClick(choice, Qt::LeftButton);
            };
        };
        struct Case {
            const char* what;
            std::function<void(QWidget&)> action;
            std::optional<QColor> dialogAnswer;  // nothing: the dialog is not to be asked
            // The colour that ColourPicked must carry. Nothing means no signal, and the button
            // keeps the colour it started with.
            std::optional<QColor> picked;
        };
        // An invalid QColor as dialog answer differs from no answer at all: in the cancelled row
        // the dialog must be asked and its invalid colour dropped, in the rows with nullopt it
        // must not be asked.
        const Case cases[] = {
            {"automatic", choose("automatic"), std::nullopt, automatic},
            {"first standard colour", choose("colour0"), std::nullopt,
             ColourButton::StandardColours()[0]},
            {"a standard colour", choose("colour17"), std::nullopt,
             ColourButton::StandardColours()[17]},
            {"last standard colour", choose("colour39"), std::nullopt,
             ColourButton::StandardColours()[39]},
            {"other", choose("other"), fromDialog, fromDialog},
            {"other, cancelled", choose("other"), QColor(), std::nullopt},
            {"escape", [](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); },
             std::nullopt, std::nullopt},
        };
        for (const Case& c : cases) {
            QWidget window;
            ColourButton button(&window);
            button.setGeometry(5, 5, 40, 20);
            button.SetAutomaticColour(automatic);
            std::vector<QColor> asked;
            // Stands in for the colour dialog, which would otherwise wait for a user. It notes the
            // colour it was given; if it is asked in a row that expects no question, it returns an
            // invalid colour and the list gives the call away.
            button.chooseOther = [&](const QColor& current, QWidget*) {
                asked.push_back(current);
                return c.dialogAnswer.value_or(QColor());
            };
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QSignalSpy picked(&button, &ColourButton::ColourPicked);
            button.SetColour(start);
            QCOMPARE(Middle(button), start);
            QVERIFY2(button.Popup() == nullptr, c.what);
            QTest::mouseClick(&button, Qt::LeftButton);
            QWidget* popup = button.Popup();
            QVERIFY2(popup != nullptr, c.what);
            c.action(*popup);
            // Any of the actions must close the popup, Escape included. The pointer taken above is
            // not used from here on.
            QVERIFY2(button.Popup() == nullptr, c.what);
            // The dialog is asked exactly once and starts from the button's present colour.
            QVERIFY2(asked == (c.dialogAnswer ? std::vector<QColor>{start} : std::vector<QColor>{}),
                     c.what);
            QVERIFY2(picked.count() == (c.picked ? 1 : 0), c.what);
            const QColor shown = c.picked.value_or(start);
            // The first signal is read only where one is expected; the count was checked just
            // before.
            if (c.picked) QVERIFY2(picked.front().front().value<QColor>() == shown, c.what);
            QVERIFY2(button.Colour() == shown && Middle(button) == shown, c.what);
        }
    }

    void theStandardColoursStandTenToARow() {
        ColourButton button;
        button.click();
        QWidget* popup = button.Popup();
        QVERIFY(popup != nullptr);
        const auto place = [&](int i) {
            auto* swatch = popup->findChild<QWidget*>(QStringLiteral("colour%1").arg(i));
            return swatch != nullptr ? swatch->geometry().topLeft() : QPoint(-1, -1);
        };
        // For swatch 17 the row starts at 17 / 10 * 10 = 10 and the column is headed by 17 % 10 =
        // 7, so it must share its y with colour10 and its x with colour7.
        for (int i = 0; i < ColourButton::kStandardColourCount; ++i) {
            const QPoint first = place(i / 10 * 10);
            const QPoint above = place(i % 10);
            QVERIFY2(place(i).y() == first.y() && place(i).x() == above.x(), QByteArray::number(i));
            // Equal rows and columns alone would also hold for swatches lying on top of each
            // other, so each must lie right of the one before it and below the one ten earlier.
            if (i % 10 != 0) QVERIFY(place(i).x() > place(i - 1).x());
            if (i >= 10) QVERIFY(place(i).y() > place(i - 10).y());
            QCOMPARE(Middle(*popup->findChild<QWidget*>(QStringLiteral("colour%1").arg(i))),
                     ColourButton::StandardColours()[static_cast<std::size_t>(i)]);
        }
    }
};

}  // namespace tarnix

// Creates the application and runs the private slots as tests. The class is declared in a source
// file, so its moc output has to be included below.
QTEST_MAIN(tarnix::LightingControlsTest)
#include "lighting_controls_test.moc"
