#include "widgets/picture_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/skin/focus_mark.h"

namespace tarnix {

PictureSlider::PictureSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, kPositions - 1);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (!placing_) emit Moved(position);
    });
}

void PictureSlider::SetPictures(std::array<QPixmap, kPositions> pictures) {
    pictures_ = std::move(pictures);
    update();
}

void PictureSlider::SetPosition(int position) {
    placing_ = true;
    setValue(position);
    placing_ = false;
}

bool PictureSlider::ShowsPicture() const {
    return !pictures_[static_cast<std::size_t>(std::clamp(value(), 0, kPositions - 1))].isNull();
}

int PictureSlider::PositionAt(int x) const {
    // Position n lies at n fifths of the way from the left edge to the right edge.
    const int span = std::max(1, width() - 1);
    const int position = static_cast<int>(
        std::lround(static_cast<double>(x) * (kPositions - 1) / static_cast<double>(span)));
    return std::clamp(position, 0, kPositions - 1);
}

void PictureSlider::paintEvent(QPaintEvent* event) {
    if (!ShowsPicture()) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // A 2x picture on a screen at 150 % is scaled: smoothly, not by dropping pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), pictures_[static_cast<std::size_t>(value())]);
    // The style draws the focus of a plain slider; over a picture it is the skin's mark.
    if (hasFocus()) DrawFocusMark(painter, rect());
}

void PictureSlider::mousePressEvent(QMouseEvent* event) {
    if (!ShowsPicture() || event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    setSliderDown(true);
    setValue(PositionAt(event->position().toPoint().x()));
    event->accept();
}

void PictureSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setValue(PositionAt(event->position().toPoint().x()));
    event->accept();
}

void PictureSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        setSliderDown(false);
    }
    event->accept();
}

}  // namespace tarnix
