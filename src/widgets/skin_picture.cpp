#include "widgets/skin_picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnix {

SkinPicture::SkinPicture(QWidget* parent) : QWidget(parent) {}

void SkinPicture::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void SkinPicture::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    // A 2x picture on a screen at 150 % is scaled: smoothly, not by dropping pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture_);
}

// The picture takes the press, so that the release comes to it too, wherever it happens.
void SkinPicture::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SkinPicture::mouseReleaseEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    if (left && rect().contains(event->position().toPoint())) emit Clicked();
    event->setAccepted(left);
}

}  // namespace tarnix
