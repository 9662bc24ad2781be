// The skin building blocks against small pictures made on the spot.
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "ui/skin/base_dialog.h"
#include "ui/skin/device_bands.h"
#include "ui/skin/outline_look.h"
#include "ui/skin/png_button.h"
#include "ui/skin/skin_image.h"
#include "ui/skin/skin_placement.h"
#include "ui/skin/skinned_dialog.h"
#include "ui/tray/tray_icon.h"

namespace tarnix {

// A surface whose every pixel encodes its own position, so a copied rectangle tells its source;
// at `ratio` 2 it has twice the pixels each way, each with its own position.
QPixmap PositionSurface(int ratio = 1) {
    QImage image(300 * ratio, 200 * ratio, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, x / 256));
    }
    QPixmap surface = QPixmap::fromImage(image);
    surface.setDevicePixelRatio(ratio);
    return surface;
}

// What a widget draws on a screen of `ratio`, in device pixels.
QImage RenderedAt(QWidget& widget, qreal ratio) {
    QImage image(widget.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

// A background of many colours, no two neighbours alike, at every brightness.
QImage Backdrop(QSize size, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y) % 256, (y * 53 + x * 3) % 256, (x * y) % 256));
    }
    return image;
}

// A lit key as painting gives it, in device pixels of `image`: over what is there, a fill of the
// colour at 90 of 255 inside a border of the colour `pen` pixels wide.
void PaintLitKey(QImage& image, const QRect& key, int pen, QColor colour) {
    QPainter painter(&image);
    QColor fill = colour;
    fill.setAlpha(90);
    const int side = std::max(0, key.height() - 2 * pen);
    painter.fillRect(
        QRect(key.left() + pen, key.top() + pen, std::max(0, key.width() - 2 * pen), side), fill);
    painter.fillRect(QRect(key.left(), key.top(), key.width(), pen), colour);
    painter.fillRect(QRect(key.left(), key.bottom() + 1 - pen, key.width(), pen), colour);
    painter.fillRect(QRect(key.left(), key.top() + pen, pen, side), colour);
    painter.fillRect(QRect(key.right() + 1 - pen, key.top() + pen, pen, side), colour);
}

class ExposedDialog : public CBaseDialog {
  public:
    using CBaseDialog::CBaseDialog;
    using CBaseDialog::InitSkin;
};

// A dialog made only of its description; it records what the base asks of it.
class DescribedDialog : public CSkinnedDialog {
  public:
    using CSkinnedDialog::CSkinnedDialog;
    void HandleCommand(int command) override { commands.push_back(command); }
    std::vector<int> commands;
    int placed = 0;
    int opened = 0;
    int ownTexts = -1;

  private:
    void PlaceControls() override { ++placed; }
    void SetOwnTexts(int languageIndex) override { ownTexts = languageIndex; }
    void OnOpen() override { ++opened; }
};

// The colour of the middle of a button as it draws itself.
QRgb Drawn(QWidget& button) {
    const QImage image = button.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

class SkinWidgetsTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir folder_;
    std::string Folder() const { return folder_.path().toStdString() + "/"; }
    std::string WriteLayout(const std::string& text) const {
        const std::string path = Folder() + "Test.ini";
        std::ofstream(path) << text;
        return path;
    }
    void SavePicture(const QString& name, const QImage& image) const {
        QVERIFY(image.save(folder_.path() + "/" + name));
    }

  private slots:
    // The look made up from the darkened background is the very look painting gives: every
    // pixel, for colours of every brightness, on both formats a window draws on, for keys too
    // small to have an inside, and at a pixel ratio of 2 (a border of 4 device pixels).
    void aLitKeyMadeUpInOneCopyIsThePaintedLookPixelForPixel() {
        const QColor colours[] = {Qt::white,           Qt::black,           QColor(255, 0, 0),
                                  QColor(1, 254, 128), QColor(37, 91, 200), QColor(250, 5, 255)};
        struct Case {
            QRect key;
            int pen;
        };
        const Case cases[] = {{{10, 20, 42, 38}, 2},
                              {{0, 0, 3, 3}, 2},
                              {{5, 7, 9, 1}, 2},
                              {{30, 12, 84, 76}, 4},
                              {{61, 40, 7, 80}, 4}};
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const QImage backdrop = Backdrop(QSize(160, 130), format);
            OutlineLook look;
            for (const Case& c : cases) {
                for (const QColor& colour : colours) {
                    const QImage made = look.Compose(backdrop, c.key, c.pen, colour, format).copy();
                    QImage painted = backdrop.copy();
                    PaintLitKey(painted, c.key, c.pen, colour);
                    const QByteArray what = QStringLiteral("format %1, key %2x%3, %4")
                                                .arg(format)
                                                .arg(c.key.width())
                                                .arg(c.key.height())
                                                .arg(colour.name())
                                                .toUtf8();
                    QVERIFY2(made == painted.copy(c.key).convertToFormat(QImage::Format_RGB32),
                             what.constData());
                }
            }
        }
    }

    // On a skinned window a lit key draws the background beneath itself and the window leaves
    // its place alone: what shows is the lit look over the background all the same, after a
    // change of colour too. A key that lies over another widget keeps drawing over it.
    void aLitKeyOnASkinnedWindowShowsOverTheBackgroundItDrawsItself() {
        const QImage background = Backdrop(QSize(200, 120));
        SavePicture("bg.png", background);
        ExposedDialog dialog(102, nullptr, WriteLayout("[SCREEN]\nMain=bg.png\n"), Folder());
        QVERIFY(dialog.InitSkin());
        CPngButton beneath(&dialog);
        beneath.setGeometry(150, 60, 30, 30);
        CPngButton key(&dialog);
        key.setGeometry(20, 30, 40, 36);
        CPngButton over(&dialog);
        over.setGeometry(160, 70, 30, 30);
        dialog.move(0, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const QColor& colour : {QColor(200, 10, 90), QColor(3, 250, 17)}) {
            key.SetOutline(true, colour);
            over.SetOutline(true, colour);
            QVERIFY(key.DrawsBackdrop());
            QVERIFY(!over.DrawsBackdrop());
            QTest::qWait(50);
            QCoreApplication::processEvents();
            const QImage shown = dialog.screen()
                                     ->grabWindow(dialog.winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            QImage expected = background.copy();
            PaintLitKey(expected, key.geometry(), 2, colour);
            const QRect place = key.geometry().adjusted(-3, -3, 3, 3);
            QCOMPARE(shown.copy(place), expected.copy(place));
        }
        key.SetOutline(false, Qt::red);
        QVERIFY(!key.DrawsBackdrop());
    }

    void aButtonCopiesItsRectangleFromOnePixelUpAndLeft() {
        const QPixmap surface = PositionSurface();
        const CIniFile layout(WriteLayout("[BUTTONINFO]\nKEY_01E=10,20,30,40\n"));
        QWidget window;
        CPngButton button(&window);
        PlaceSkinButton(button, layout, "BUTTONINFO", "KEY_01E",
                        {&surface, &surface, &surface, &surface, &surface});
        QCOMPARE(button.geometry(), QRect(10, 20, 30, 40));
        QVERIFY(button.isEnabled());
        const QImage drawn = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected =
            surface.toImage().copy(9, 19, 30, 40).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn, expected);
    }

    // Once a button keeps its cut-outs, the whole surfaces may go: every look still draws the
    // same pixels, a look switched later included, and only the surfaces it draws are copied.
    void aButtonDrawsTheSameFromItsCutOutsOnceTheSurfacesAreFreed() {
        QPixmap normal = PositionSurface();
        QPixmap over(normal.size());
        over.fill(Qt::red);
        QPixmap unused(normal.size());
        unused.fill(Qt::blue);
        const CIniFile layout(WriteLayout("[BUTTONINFO]\nKEY_01E=10,20,30,40\n"));
        QWidget window;
        CPngButton button(&window);
        PlaceSkinButton(button, layout, "BUTTONINFO", "KEY_01E",
                        {&normal, &over, &normal, &normal, &normal});
        const QImage before = button.grab().toImage();
        const std::array<const QPixmap*, 3> all = {&normal, &over, &unused};
        button.KeepCutOuts(all);
        normal = QPixmap();
        over = QPixmap();
        unused = QPixmap();
        QCOMPARE(button.grab().toImage(), before);
        button.SetSurfaces({&over, &over, &over, &over, &over});  // a hovered look, set later
        QCOMPARE(Drawn(button), qRgb(255, 0, 0));
        button.SetSurfaces({&unused, &unused, &unused, &unused, &unused});
        QVERIFY(Drawn(button) != qRgb(0, 0, 255));  // never copied: nothing of it is drawn
    }

    // On a dense screen the button's rectangle is cut from the 2x surface in its device pixels:
    // twice the place and twice the size, drawn pixel for pixel, from the surface and from the
    // cut-out alike.
    void aButtonCutsItsRectangleInDevicePixelsFromADenseSurface() {
        const QPixmap surface = PositionSurface(2);
        const CIniFile layout(WriteLayout("[BUTTONINFO]\nKEY_01E=10,20,30,40\n"));
        QWidget window;
        CPngButton button(&window);
        PlaceSkinButton(button, layout, "BUTTONINFO", "KEY_01E",
                        {&surface, &surface, &surface, &surface, &surface});
        QCOMPARE(button.geometry(), QRect(10, 20, 30, 40));
        const QImage expected = surface.toImage().copy(18, 38, 60, 80);
        QCOMPARE(RenderedAt(button, 2).convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        const std::array<const QPixmap*, 1> surfaces = {&surface};
        button.KeepCutOuts(surfaces);
        QCOMPARE(RenderedAt(button, 2).convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }

    // A picture's 2x file is used on a screen denser than 1 only where it exists, has exactly
    // twice the size of the 1x picture and decodes; otherwise the 1x picture is.
    void aSkinPictureComesFromItsTwiceAsLargeFileWhereTheScreenIsDenseAndTheFileFits() {
        QImage plain(30, 20, QImage::Format_RGB32);
        plain.fill(Qt::red);
        SavePicture("p.png", plain);
        QImage dense(60, 40, QImage::Format_RGB32);
        dense.fill(Qt::green);
        QByteArray denseBytes;
        QBuffer buffer(&denseBytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && dense.save(&buffer, "png"));
        QImage wrongSize(50, 40, QImage::Format_RGB32);
        wrongSize.fill(Qt::green);
        enum class Dense { Fits, Missing, WrongSize, Truncated };
        struct Case {
            const char* what;
            Dense file;
            qreal screen;
            bool denseUsed;
        };
        const Case cases[] = {
            {"a 1x screen", Dense::Fits, 1.0, false},
            {"a 2x screen", Dense::Fits, 2.0, true},
            {"a 1.5x screen", Dense::Fits, 1.5, true},
            {"no 2x file", Dense::Missing, 2.0, false},
            {"a 2x file of another size", Dense::WrongSize, 2.0, false},
            {"a 2x file cut short", Dense::Truncated, 2.0, false},
        };
        const QString densePath = folder_.path() + "/p@2x.png";
        for (const Case& c : cases) {
            QFile::remove(densePath);
            if (c.file == Dense::Fits) SavePicture("p@2x.png", dense);
            if (c.file == Dense::WrongSize) SavePicture("p@2x.png", wrongSize);
            if (c.file == Dense::Truncated) {
                // The header still tells the right size; the pixels are missing.
                QFile file(densePath);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(denseBytes.left(denseBytes.size() / 2));
            }
            const QImage loaded = LoadSkinImage(folder_.path() + "/p.png", c.screen);
            QVERIFY2(!loaded.isNull(), c.what);
            QVERIFY2(loaded.devicePixelRatio() == (c.denseUsed ? 2.0 : 1.0), c.what);
            QVERIFY2(loaded.deviceIndependentSize() == QSizeF(30, 20), c.what);
            QVERIFY2(loaded.pixel(5, 5) == (c.denseUsed ? qRgb(0, 255, 0) : qRgb(255, 0, 0)),
                     c.what);
        }
        QVERIFY(LoadSkinImage(folder_.path() + "/none.png", 2.0).isNull());
    }

    void aMissingKeyGivesADisabledOnePixelButton() {
        const QPixmap surface = PositionSurface();
        const CIniFile layout(WriteLayout("[BUTTONINFO]\n"));
        QWidget window;
        CPngButton button(&window);
        PlaceSkinButton(button, layout, "BUTTONINFO", "CONTROL_OK",
                        {&surface, &surface, &surface, &surface, &surface});
        QCOMPARE(button.geometry(), QRect(1, 1, 1, 1));
        QVERIFY(!button.isEnabled());
    }

    // What a screen reader reads: the given name first, else the words on the button, else what
    // its tooltip says it does.
    void aButtonIsNamedByItsNameItsTextOrItsTooltip() {
        struct Case {
            const char* name;
            const char* text;
            const char* tip;
            const char* read;
        };
        for (const Case& c : {Case{"", "", "Help", "Help"}, Case{"", "&Apply", "Write", "Apply"},
                              Case{"Caps Lock light", "", "", "Caps Lock light"},
                              Case{"A — remapped", "", "A", "A — remapped"}}) {
            QWidget window;
            CPngButton button(&window);
            button.setAccessibleName(QString::fromUtf8(c.name));
            button.setText(QString::fromUtf8(c.text));
            button.SetToolTipText(QString::fromUtf8(c.tip), true);
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&button);
            QVERIFY(read != nullptr);
            QCOMPARE(read->role(), QAccessible::Button);
            QCOMPARE(read->text(QAccessible::Name), QString::fromUtf8(c.read));
            QCOMPARE(read->text(QAccessible::Description), QString::fromUtf8(c.tip));
            // Its press action clicks it, as a mouse would.
            QSignalSpy clicks(&button, &QAbstractButton::clicked);
            QAccessibleActionInterface* actions = read->actionInterface();
            QVERIFY(actions != nullptr);
            actions->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(clicks.count(), 1);
        }
    }

    // Tab reaches a button and a click does not; the focused button wears a ring in the accent
    // colour on its outer two pixels, and Space or Enter clicks it.
    void aFocusedButtonShowsItsMarkAndTakesSpaceAndEnter() {
        QPixmap dark(300, 200);
        dark.fill(QColor(20, 20, 30));
        QWidget window;
        window.resize(200, 100);
        CPngButton first(&window);
        CPngButton button(&window);
        for (CPngButton* each : {&first, &button})
            each->SetSurfaces({&dark, &dark, &dark, &dark, &dark}, QPoint(1, 1));
        first.setGeometry(0, 0, 40, 30);
        button.setGeometry(50, 0, 40, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QImage plain = button.grab().toImage();
        QVERIFY(plain.pixelColor(0, 0) != CPngButton::FocusMarkColour());

        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY2(!button.hasFocus(), "a click leaves the focus where it was");
        first.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first.hasFocus());
        QTest::keyClick(&first, Qt::Key_Tab);
        QTRY_VERIFY(button.hasFocus());
        const QImage marked = button.grab().toImage();
        for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(39, 29), QPoint(20, 0)})
            QCOMPARE(marked.pixelColor(corner), CPngButton::FocusMarkColour());
        QCOMPARE(marked.pixelColor(20, 15), plain.pixelColor(20, 15));  // the face stays

        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(&button, Qt::Key_Return, Qt::ShiftModifier);  // a chord, not a click
        QCOMPARE(clicks.count(), 3);
    }

    void theDrawStateFollowsItsPriorities() {
        QWidget window;
        CPngButton button(&window);
        QCOMPARE(button.DrawState(), ButtonState::Normal);
        button.SetSelected(true);
        QCOMPARE(button.DrawState(), ButtonState::Selected);
        button.setDown(true);
        QCOMPARE(button.DrawState(), ButtonState::Down);
        button.setEnabled(false);
        QCOMPARE(button.DrawState(), ButtonState::Disabled);
    }

    // A window that closes under the mouse sends its buttons no leave: the button the mouse
    // rested on must not come back hovered when the window opens again.
    void aHoveredButtonIsNotHoveredWhenItsWindowOpensAgain() {
        QWidget window;
        CPngButton button(&window);
        button.resize(20, 20);
        window.show();
        const QPointF at(5, 5);
        QEnterEvent enter(at, at, button.mapToGlobal(at));
        QApplication::sendEvent(&button, &enter);
        QCOMPARE(button.DrawState(), ButtonState::Over);
        window.hide();
        window.show();
        QVERIFY(!button.MouseOver());
        QCOMPARE(button.DrawState(), ButtonState::Normal);
    }

    void aDoubleClickCountsAsTwoClicks() {
        QWidget window;
        CPngButton button(&window);
        button.resize(20, 20);
        window.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // A rapid pair arrives as press, release, double click, release.
        const QPointF at(5, 5);
        QTest::mousePress(&button, Qt::LeftButton, {}, at.toPoint());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, at.toPoint());
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, button.mapToGlobal(at),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &doubleClick);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, at.toPoint());
        QCOMPARE(clicks.count(), 2);
    }

    void theShapeIsEveryPixelThatIsNotWhite() {
        QImage disc(100, 100, QImage::Format_RGB32);
        disc.fill(Qt::white);
        QPainter painter(&disc);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(0, 0, 100, 100));
        painter.end();
        const QRegion shape = ShapeFromPicture(disc);
        QVERIFY(shape.contains(QPoint(50, 50)));
        QVERIFY(!shape.contains(QPoint(2, 2)));
        QImage solid(40, 30, QImage::Format_RGB32);
        solid.fill(qRgb(254, 255, 255));
        QCOMPARE(ShapeFromPicture(solid).boundingRect(), QRect(0, 0, 40, 30));
    }

    void theBackgroundSizesTheWindowAndAlsoShapesItWithoutAMask() {
        QImage background(120, 80, QImage::Format_RGB32);
        background.fill(Qt::darkGray);
        SavePicture("bg.jpg", background);
        ExposedDialog dialog(102, nullptr, WriteLayout("[SCREEN]\nMain=bg.jpg\n"), Folder());
        QVERIFY(dialog.InitSkin());
        QCOMPARE(dialog.size(), QSize(120, 80));
        QVERIFY(!dialog.isVisible());
        // The shape is the native window's: as a widget mask it would clip every control's
        // paint to it as well.
        QVERIFY(dialog.windowHandle() != nullptr);
        QCOMPARE(dialog.windowHandle()->mask().boundingRect(), QRect(0, 0, 120, 80));
        QVERIFY(dialog.mask().isEmpty());
    }

    // Drawn in bands so that Qt keeps the drawing on this thread: the bands cover the area
    // exactly, each at most 64 rows of device pixels.
    void theDeviceBandsCoverTheAreaExactly() {
        const struct {
            QRect area;
            qreal ratio;
        } cases[] = {{QRect(3, 5, 40, 48), 1},
                     {QRect(3, 5, 40, 48), 2},
                     {QRect(0, 7, 90, 200), 2},
                     {QRect(1, 2, 10, 33), 1.5},
                     {QRect(0, 0, 5, 130), 0.5}};
        for (const auto& c : cases) {
            QRegion covered;
            DrawInDeviceBands(c.area, c.ratio, [&](const QRect& band) {
                QVERIFY(band.height() * std::max<qreal>(c.ratio, 1) <= 64);
                QVERIFY(!covered.intersects(band));
                covered += band;
            });
            QCOMPARE(covered, QRegion(c.area));
        }
    }

    void aMissingBackgroundEndsThroughTheFailureHandler() {
        std::string failed;
        CBaseDialog::SetSkinFailureHandler([&](const std::string& file) { failed = file; });
        ExposedDialog dialog(102, nullptr, WriteLayout("[SCREEN]\nMask=bg.jpg\n"), Folder());
        QVERIFY(!dialog.InitSkin());
        QCOMPARE(failed, Folder());
        ExposedDialog other(102, nullptr, WriteLayout("[SCREEN]\nMain=none.jpg\n"), Folder());
        QVERIFY(!other.InitSkin());
        QCOMPARE(failed, Folder() + "none.jpg");
    }

    void aDescribedDialogPlacesItsButtonsOnceAndNamesThemInTheLanguage() {
        std::ofstream(Folder() + "Lang0409.ini") << "[TEXT]\nNAME_A=Alpha\n";
        std::ofstream(Folder() + "Lang0407.ini") << "[TEXT]\nNAME_A=Anfang\n";
        SettingsStore settings(Folder() + "settings.ini");
        const Language language(Folder(), settings, [] { return std::uint16_t{1033}; });
        // Each picture of one colour: the set a button draws from shows in its colour.
        const std::pair<const char*, QRgb> pictures[] = {{"n.png", qRgb(10, 10, 10)},
                                                         {"o.png", qRgb(20, 20, 20)},
                                                         {"s.png", qRgb(30, 30, 30)},
                                                         {"m.png", qRgb(40, 40, 40)},
                                                         {"bg.png", qRgb(50, 50, 50)}};
        for (const auto& [name, colour] : pictures) {
            QImage picture(200, 100, QImage::Format_RGB32);
            picture.fill(colour);
            SavePicture(name, picture);
        }
        const SkinnedDialogDescription description = {
            .surfaceSets = {{"n.png", "o.png", "n.png", "n.png", "s.png"},
                            {"m.png", "m.png", "m.png", "m.png", "m.png"}},
            .buttons = {{10, "BTN_A", "NAME_A"}, {11, "BTN_B", nullptr, 1}, {12, "BTN_GONE"}}};
        DescribedDialog dialog(
            131, nullptr,
            WriteLayout("[SCREEN]\nMain=bg.png\n[BUTTONINFO]\nBTN_A=10,20,30,10\n"
                        "BTN_B=50,20,30,10\n"),
            Folder(), language, description);
        QVERIFY(dialog.Button(10) == nullptr);
        QVERIFY(dialog.OnInitDialog());
        CPngButton* a = dialog.Button(10);
        QVERIFY(a != nullptr);
        QCOMPARE(a->geometry(), QRect(10, 20, 30, 10));
        QCOMPARE(Drawn(*a), qRgb(10, 10, 10));
        a->SetSelected(true);
        QCOMPARE(Drawn(*a), qRgb(30, 30, 30));
        QCOMPARE(Drawn(*dialog.Button(11)), qRgb(40, 40, 40));
        QVERIFY2(!dialog.Button(12)->isEnabled(), "a key the skin leaves out hides its button");
        QCOMPARE(a->text(), QStringLiteral("Alpha"));
        QVERIFY(dialog.Button(11)->text().isEmpty());
        QCOMPARE(dialog.ownTexts, 0);

        a->click();
        dialog.Button(11)->click();
        QCOMPARE(dialog.commands, (std::vector<int>{10, 11}));
        dialog.SetTexts(1);
        QCOMPARE(a->text(), QStringLiteral("Anfang"));
        QCOMPARE(dialog.ownTexts, 1);

        QVERIFY(dialog.OnInitDialog());
        QCOMPARE(dialog.Button(10), a);
        QCOMPARE(a->text(), QStringLiteral("Alpha"));
        QCOMPARE(dialog.placed, 1);
        QCOMPARE(dialog.opened, 2);
    }

    void aDescribedDialogWithoutAStatePictureDoesNotOpen() {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        SavePicture("bg.png", picture);
        SavePicture("n.png", picture);
        SettingsStore settings(Folder() + "settings.ini");
        const Language language(Folder(), settings, [] { return std::uint16_t{1033}; });
        std::vector<std::string> failed;
        CBaseDialog::SetSkinFailureHandler(
            [&](const std::string& file) { failed.push_back(file); });
        DescribedDialog dialog(
            131, nullptr, WriteLayout("[SCREEN]\nMain=bg.png\n[BUTTONINFO]\nBTN_A=10,20,30,10\n"),
            Folder(), language,
            {.surfaceSets = {{"n.png", "absent.png", "n.png", "later.png", "n.png"}},
             .buttons = {{10, "BTN_A"}}});
        QVERIFY(!dialog.OnInitDialog());
        QCOMPARE(failed, std::vector<std::string>{Folder() + "absent.png"});
        QVERIFY(dialog.Button(10) == nullptr);
        QCOMPARE(dialog.placed, 0);
        QCOMPARE(dialog.opened, 0);
        CBaseDialog::SetSkinFailureHandler([](const std::string&) {});  // `failed` goes now
    }

    // An autostart can run before the desktop's panel: the icon shows once a host appears, with
    // the picture and tip it was given meanwhile.
    void theTrayIconAppearsWhenANotificationAreaComesLater() {
        bool hostThere = false;
        CTrayIcon tray(nullptr, [&] { return hostThere; });
        QPixmap first(16, 16);
        first.fill(Qt::red);
        QPixmap later(16, 16);
        later.fill(Qt::green);
        QVERIFY(!tray.Create(QStringLiteral("tip"), QIcon(first)));
        QVERIFY(!tray.Created());
        const QIcon present(later);
        tray.SetIcon(present);
        tray.SetTip(QStringLiteral("keyboard"));
        hostThere = true;
        QTRY_VERIFY(tray.Created());
        QVERIFY(tray.Visible());
        QCOMPARE(tray.ShownIcon().cacheKey(), present.cacheKey());
        QCOMPARE(tray.Tip(), QStringLiteral("keyboard"));
        tray.Delete();
        QVERIFY(!tray.Visible());
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::SkinWidgetsTest)
#include "skin_widgets_test.moc"
