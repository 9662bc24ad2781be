/*
 * Fills the ring as four overlapping strips, then strokes the dark line just inside, restoring the
 * painter's pen and brush.
 */
#include "ui/skin/focus_mark.h"

namespace tarnix {

QColor FocusMarkColour() {
    return {255, 130, 0};  // the orange of a hovered skin button
}

void DrawFocusMark(QPainter& painter, const QRect& area) {
    constexpr int kMark = 2;
    const QColor accent = FocusMarkColour();
    painter.fillRect(QRect(area.left(), area.top(), area.width(), kMark), accent);
    painter.fillRect(QRect(area.left(), area.bottom() - kMark + 1, area.width(), kMark), accent);
    painter.fillRect(QRect(area.left(), area.top(), kMark, area.height()), accent);
    painter.fillRect(QRect(area.right() - kMark + 1, area.top(), kMark, area.height()), accent);
    painter.save();
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(Qt::NoBrush);
    // An outline reaches one pixel past its rectangle's right and bottom, hence the extra -1: 20
    // pixels wide, it ends at column 17, beside the strip at 18.
    painter.drawRect(area.adjusted(kMark, kMark, -kMark - 1, -kMark - 1));
    painter.restore();
}

}  // namespace tarnix
