// The skin building blocks against small pictures made on the spot.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "ui/skin/base_dialog.h"
#include "ui/skin/png_button.h"
#include "ui/skin/skin_placement.h"
#include "ui/tray/tray_icon.h"

namespace tarnix {

// A surface whose every pixel encodes its own position, so a copied rectangle tells its source.
QPixmap PositionSurface() {
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, x / 256));
    }
    return QPixmap::fromImage(image);
}

class ExposedDialog : public CBaseDialog {
  public:
    using CBaseDialog::CBaseDialog;
    using CBaseDialog::InitSkin;
};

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
        QCOMPARE(dialog.mask().boundingRect(), QRect(0, 0, 120, 80));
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
