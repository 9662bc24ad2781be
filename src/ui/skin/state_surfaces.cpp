#include "ui/skin/state_surfaces.h"

#include <QImage>
#include <QPainter>

#include "ui/skin/skin_image.h"

namespace tarnix {

namespace {
constexpr int kSurfaceMargin = 100;
}

QPixmap LoadStateSurface(const QString& path, QSize clientSize) {
    const QImage picture = LoadSkinImage(path);
    // The surface has the picture's density: a 2× picture fills a surface of twice the pixels.
    const qreal ratio = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    QPixmap surface((clientSize + QSize(kSurfaceMargin, kSurfaceMargin)) * ratio);
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::black);
    if (!picture.isNull()) {
        QPainter painter(&surface);
        painter.drawImage(QPoint(0, 0), picture);
    }
    return surface;
}

}  // namespace tarnix
