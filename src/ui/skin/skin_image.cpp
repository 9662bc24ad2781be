/*
 * Loads skin pictures and draws parts of them, with callers working in logical pixels throughout.
 * The loader picks the dense or the plain file and records the choice as the picture's device
 * pixel ratio. Cutting and drawing later read that ratio back to find the source pixels, so a
 * picture must keep it.
 */
#include "ui/skin/skin_image.h"

#include <QGuiApplication>
#include <QImageReader>
#include <type_traits>

#include "ui/skin/skin_keys.h"

namespace tarnix {

namespace {

// The 2× picture of the 1× file `path`, or null when there is none that fits.
QImage LoadDenseImage(const QString& path) {
    constexpr int kScale = kSkinHighDensityScale;
    const QString densePath = QString::fromStdString(SkinFileAtScale(path.toStdString(), kScale));
    QImageReader plain(path);
    QImageReader dense(densePath);
    // A 2× file of another size belongs to another picture: reading the sizes first also keeps
    // an oversized file from being decoded at all.
    const QSize expected = plain.size() * kScale;
    // A 100×50 plain picture accepts only a 200×100 dense one; the plain file must therefore be
    // readable too.
    if (!plain.size().isValid() || dense.size() != expected) return {};
    QImage image;
    // The decoded size is checked again because the first check relied on the header alone.
    if (!dense.read(&image) || image.size() != expected) return {};
    image.setDevicePixelRatio(kScale);
    return image;
}

template <typename Picture>
void DrawPart(QPainter& painter, const QRect& target, const Picture& picture, QPoint source) {
    const qreal ratio = picture.devicePixelRatio();
    // Qt takes the source rectangle in the picture's own pixels, while the target stays logical.
    const QRect pixels = DevicePixels(QRect(source, target.size()), ratio);
    const bool scaled =
        painter.device() != nullptr && painter.device()->devicePixelRatio() != ratio;
    if (scaled) {
        // Saved so that the smoothing hint does not leak into the caller's later drawing.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    if constexpr (std::is_same_v<Picture, QImage>) {
        painter.drawImage(target, picture, pixels);
    } else {
        painter.drawPixmap(target, picture, pixels);
    }
    if (scaled) painter.restore();
}

}  // namespace

qreal ScreenPixelRatio() {
    // Without an application object there is no screen to ask, so the ratio falls back to 1.
    return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
}

QImage LoadSkinImage(const QString& path, qreal screenRatio) {
    if (screenRatio > 1) {
        QImage dense = LoadDenseImage(path);
        if (!dense.isNull()) return dense;
    }
    QImage image;
    if (!QImageReader(path).read(&image)) return {};
    image.setDevicePixelRatio(1);
    return image;
}

QPixmap LoadSkinPixmap(const QString& path, qreal screenRatio) {
    return QPixmap::fromImage(LoadSkinImage(path, screenRatio));
}

QRect DevicePixels(const QRect& logical, qreal ratio) {
    // At ratio 2, a 30×20 part at (10, 5) becomes 60×40 pixels at (20, 10). Position and size are
    // rounded separately, which matters only at fractional ratios.
    return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                 qRound(logical.width() * ratio), qRound(logical.height() * ratio));
}

QPixmap CutOut(const QPixmap& picture, const QRect& logical) {
    QPixmap piece = picture.copy(DevicePixels(logical, picture.devicePixelRatio()));
    piece.setDevicePixelRatio(picture.devicePixelRatio());
    return piece;
}

void DrawSkinPart(QPainter& painter, const QRect& target, const QPixmap& picture, QPoint source) {
    DrawPart(painter, target, picture, source);
}

void DrawSkinPart(QPainter& painter, const QRect& target, const QImage& picture, QPoint source) {
    DrawPart(painter, target, picture, source);
}

}  // namespace tarnix
