#include "ui/skin/state_surfaces.h"

#include <QImage>
#include <QPainter>

namespace tarnix {

namespace {
constexpr int kSurfaceMargin = 100;
}

QPixmap LoadStateSurface(const QString& path, QSize clientSize) {
    QPixmap surface(clientSize + QSize(kSurfaceMargin, kSurfaceMargin));
    surface.fill(Qt::black);
    const QImage picture(path);
    if (!picture.isNull()) {
        QPainter painter(&surface);
        painter.drawImage(QPoint(0, 0), picture);
    }
    return surface;
}

}  // namespace tarnix
