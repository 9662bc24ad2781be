#include "ui/skin/base_dialog.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/free_memory.h"
#include "ui/skin/device_bands.h"
#include "ui/skin/png_button.h"
#include "ui/skin/skin_image.h"
#include "ui/skin/state_surfaces.h"

namespace tarnix {

namespace {

CBaseDialog::SkinFailure& FailureHandler() {
    static CBaseDialog::SkinFailure handler = [](const std::string& file) {
        std::fprintf(stderr, "tarnix: cannot load the skin picture %s\n", file.c_str());
        std::fflush(stderr);
        std::exit(0);
    };
    return handler;
}

}  // namespace

void CBaseDialog::SetSkinFailureHandler(SkinFailure handler) {
    FailureHandler() = std::move(handler);
}

CBaseDialog::CBaseDialog(int resourceId, QWidget* parent, std::string layoutPath,
                         std::string skinFolder)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      resourceId_(resourceId),
      skinFolder_(std::move(skinFolder)),
      layout_(std::move(layoutPath)) {
    setAttribute(Qt::WA_NoSystemBackground);
}

QString CBaseDialog::SkinFile(const std::string& name) const {
    return QString::fromStdString(skinFolder_ + name);
}

bool CBaseDialog::LoadPicture(const std::string& name, QImage& picture) {
    const std::string path = skinFolder_ + name;
    if (!name.empty() && picture.load(QString::fromStdString(path))) return true;
    FailureHandler()(path);
    return false;
}

bool CBaseDialog::LoadRequiredSurface(const std::string& name, QPixmap& surface) {
    QSize size;
    if (!PictureSize(name, size)) return false;
    surface = LoadStateSurface(SkinFile(name), this->size());
    return true;
}

bool CBaseDialog::PictureSize(const std::string& name, QSize& size) {
    QImageReader reader(SkinFile(name));
    size = reader.size();
    if (!name.empty() && reader.canRead() && size.isValid()) return true;
    FailureHandler()(skinFolder_ + name);
    return false;
}

// The background is only sized here and decoded at the first paint: a program that starts hidden
// in the notification area does not hold it before its window is opened.
const QImage& CBaseDialog::Background() {
    if (!backgroundDecoded_) {
        backgroundDecoded_ = true;
        background_ = LoadSkinImage(backgroundPath_);  // null: drawn as nothing
    }
    return background_;
}

bool CBaseDialog::InitSkin() {
    applyingSkin_ = true;
    const std::string main = layout_.ReadString("SCREEN", "Main", "");
    const std::string mask = layout_.ReadString("SCREEN", "Mask", main);
    // The mask picture is needed only to cut the window's shape.
    QImage shape;
    QSize size;
    if (!PictureSize(main, size) || !LoadPicture(mask, shape)) return false;
    backgroundPath_ = SkinFile(main);
    background_ = QImage();
    backgroundDecoded_ = false;
    const QPoint position = pos();
    setFixedSize(size);
    move(position);
    hide();
    // The shape goes to the native window alone. As the widget's own mask it would also clip
    // every paint of every control to it, and the shape of a skin is hundreds of rectangles:
    // the lighting preview repaints a hundred keys twenty times a second.
    create();
    windowHandle()->setMask(ShapeFromPicture(shape));
    applyingSkin_ = false;
    return true;
}

void CBaseDialog::paintEvent(QPaintEvent* event) {
    // Only the parts asked for: the lighting preview repaints a hundred small key buttons
    // twenty times a second, and the window beneath each is drawn again with it.
    QPainter painter(this);
    const QImage& background = BackgroundOnScreen();
    const qreal ratio = background.devicePixelRatio();
    // Keys lit by the lighting preview draw the background beneath them themselves.
    const QRegion region = event->region() - ChildBackdrops();
    for (const QRect& part : region) {
        DrawInDeviceBands(part, ratio, [&](const QRect& band) {
            DrawSkinPart(painter, band, background, band.topLeft());
        });
    }
}

const QRegion& CBaseDialog::ChildBackdrops() {
    if (childBackdropsKnown_) return childBackdrops_;
    // Made again only when a button's outline is switched or a button moves, shows or hides.
    childBackdrops_ = QRegion();
    for (const CPngButton* button : findChildren<CPngButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->DrawsBackdrop() && !button->isHidden()) childBackdrops_ += button->geometry();
    }
    childBackdropsKnown_ = true;
    return childBackdrops_;
}

// A picture of another pixel ratio than the screen's (a 2x picture at 150 %) would be scaled at
// every paint, the parts the lighting preview repaints twenty times a second too: it is scaled
// once instead, smoothly.
const QImage& CBaseDialog::BackgroundOnScreen() {
    const QImage& picture = Background();
    const qreal ratio = devicePixelRatioF();
    if (picture.isNull() || qFuzzyCompare(picture.devicePixelRatio(), ratio)) return picture;
    const QSize pixels = (QSizeF(picture.size()) / picture.devicePixelRatio() * ratio).toSize();
    background_ = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    background_.setDevicePixelRatio(ratio);
    return background_;
}

void CBaseDialog::hideEvent(QHideEvent* event) {
    // A hidden window is not painted: its background is decoded again when it shows.
    background_ = QImage();
    backgroundDecoded_ = false;
    QDialog::hideEvent(event);
    ReturnFreedMemory();
}

void CBaseDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    // Pressing the window's own surface moves it, as its caption would.
    if (QWindow* window = windowHandle(); window != nullptr && window->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton) != 0) {
        move(event->globalPosition().toPoint() - dragOffset_);
    } else {
        dragging_ = false;
    }
    QDialog::mouseMoveEvent(event);
}

QRegion ShapeFromPicture(const QImage& picture) {
    // Each row's runs of non-white pixels become one-pixel-high rectangles.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && (row[x] & 0xFFFFFF) == 0xFFFFFF)
                ++x;
            const int start = x;
            while (x < image.width() && (row[x] & 0xFFFFFF) != 0xFFFFFF)
                ++x;
            if (x > start) runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion shape;
    shape.setRects(runs.data(), static_cast<int>(runs.size()));
    return shape;
}

}  // namespace tarnix
