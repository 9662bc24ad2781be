// The main window on a dense screen, with the program's own skin: the test runs at
// QT_SCALE_FACTOR 2 and 1.5 (see tests/CMakeLists.txt). The window, grabbed in device pixels,
// shows the 2x skin pictures' own pixels, its keys and its own surface alike, not the 1x pictures
// enlarged; a skin that has only 1x pictures still opens and shows those.
#include <QImage>
#include <QRegion>
#include <QTest>
#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "support/in_process_simulator.h"
#include "ui/skin/skin_image.h"
#include "ui/skin/skin_keys.h"
#include "ui/skin/skin_rect.h"
#include "window_fixture.h"

namespace tarnix {

namespace {

// Mean absolute difference of the colour channels of two pictures over `pixels`.
double Difference(const QImage& a, const QImage& b, const std::vector<QPoint>& pixels) {
    double sum = 0;
    for (const QPoint& p : pixels) {
        const QRgb x = a.pixel(p);
        const QRgb y = b.pixel(p);
        sum += std::abs(qRed(x) - qRed(y)) + std::abs(qGreen(x) - qGreen(y)) +
               std::abs(qBlue(x) - qBlue(y));
    }
    return pixels.empty() ? 0 : sum / (3.0 * static_cast<double>(pixels.size()));
}

// The device pixels of `logical` on a screen of `ratio`.
std::vector<QPoint> PixelsOf(const QRegion& logical, qreal ratio) {
    std::vector<QPoint> pixels;
    for (const QRect& rect : logical) {
        const QRect device = DevicePixels(rect, ratio);
        for (int y = device.top(); y <= device.bottom(); ++y) {
            for (int x = device.left(); x <= device.right(); ++x)
                pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

}  // namespace

class HighDensityWindowTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

  private:
    std::string Skins() const { return Folder() + "program/Skins/"; }

    // The program's whole skin and its languages.
    void CopyProgramSkin() const {
        std::filesystem::create_directories(Skins());
        std::filesystem::copy(TARNIX_SKINS_DIR, Skins(),
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
        for (const char* language : {"Lang0409.ini", "Lang0407.ini"}) {
            std::filesystem::copy_file(std::string(TARNIX_DATA_DIR) + "/" + language,
                                       Folder() + "program/" + language,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // The background's 1x and 2x pictures, read before a test takes files away.
    QImage plainBackground_;
    QImage denseBackground_;

    // A background picture as the screen would show it at `size` device pixels.
    static QImage Reference(const QImage& picture, QSize size) {
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    }

    struct Shown {
        double from2x;  // how far the grab is from the 2x picture
        double from1x;  // ... and from the 1x picture enlarged
    };

    // Opens the main window on the simulated keyboard and compares its grab in device pixels with
    // the background's 1x and 2x pictures, over a few keys and over the window's own surface.
    // The key buttons show the background's pixels in their normal look, as the skin's copy
    // rule makes them.
    void Compare(Shown& keys, Shown& surface) {
        testing::InProcessSimulator sim;
        QVERIFY(sim.Ready());
        auto program = Start(sim, false);
        QVERIFY(program);
        QVERIFY(Loaded(*program));
        CTarnixDlg& window = *program->window;
        const qreal ratio = window.devicePixelRatioF();
        const QImage grab = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grab.size(), window.size() * ratio);
        const QImage dense = Reference(denseBackground_, grab.size());
        const QImage plain = Reference(plainBackground_, grab.size());

        const CIniFile layout(Skins() + "Main.ini");
        QRegion keyArea;
        for (const char* key : {"KEY_01E", "KEY_039", "KEY_03B", "FUNC_G1", "KEY_FN"}) {
            const SkinRect r = ReadSkinRect(layout, "BUTTONINFO", key);
            keyArea += QRect(r.left, r.top, r.width, r.height);
        }
        // The window's own surface: where no control lies.
        QRegion own(window.rect());
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) own -= child->geometry();
        }
        const std::vector<QPoint> keyPixels = PixelsOf(keyArea, ratio);
        const std::vector<QPoint> ownPixels = PixelsOf(own, ratio);
        keys = {Difference(grab, dense, keyPixels), Difference(grab, plain, keyPixels)};
        surface = {Difference(grab, dense, ownPixels), Difference(grab, plain, ownPixels)};
        qInfo("at %.2f: keys %.2f from 2x, %.2f from 1x; surface %.2f from 2x, %.2f from 1x", ratio,
              keys.from2x, keys.from1x, surface.from2x, surface.from1x);
    }

  private slots:
    void initTestCase() {
        AbortOnSkinFailure();
        qputenv("XDG_RUNTIME_DIR", folder_.path().toUtf8());
        CopyProgramSkin();
        plainBackground_ = QImage(QString::fromStdString(Skins() + "main_bg.jpg"));
        denseBackground_ = QImage(QString::fromStdString(Skins() + "main_bg@2x.jpg"));
        QVERIFY(!plainBackground_.isNull() && !denseBackground_.isNull());
    }

    void init() { StartInEnglish(); }

    void aDenseScreenShowsThe2xPictures() {
        if (ScreenPixelRatio() <= 1) QSKIP("the screen is not dense (QT_SCALE_FACTOR unset)");
        Shown keys{}, surface{};
        Compare(keys, surface);
        if (QTest::currentTestFailed()) return;
        QVERIFY2(keys.from2x < keys.from1x / 2, "the keys do not show the 2x pictures' own pixels");
        QVERIFY2(surface.from2x < surface.from1x / 2,
                 "the window's surface does not show the 2x background");
    }

    // Last: it takes the 2x files away.
    void aSkinWithOnly1xPicturesShowsThem() {
        if (ScreenPixelRatio() <= 1) QSKIP("the screen is not dense (QT_SCALE_FACTOR unset)");
        for (const auto& entry : std::filesystem::directory_iterator(Skins())) {
            if (entry.path().filename().string().find("@2x.") != std::string::npos)
                std::filesystem::remove(entry.path());
        }
        Shown keys{}, surface{};
        Compare(keys, surface);
        if (QTest::currentTestFailed()) return;
        QVERIFY(keys.from1x < keys.from2x);
        QVERIFY(surface.from1x < surface.from2x);
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::HighDensityWindowTest)
#include "high_density_window_test.moc"
