/*
 * Supplies the painting steps that the skin pictures are built from. Canvas makes a picture whose
 * device pixel ratio lets a painter work in units, and the button faces combine FillRounded and
 * StrokeRounded in colours chosen by the Look. The helpers that change the painter's pen, brush or
 * font restore it afterwards, so one call leaves no state behind for the next. None of them sets a
 * render hint, so smooth edges depend on the painter passed in.
 */
#include "art/drawing.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "art/palette.h"

namespace tarnix::skingen {

QRectF ToQ(const Rect& rect) {
    return QRectF(rect.left, rect.top, rect.width, rect.height);
}

QImage Canvas(int width, int height, int scale, const QColor& fill) {
    // The pixel size grows while the size in units stays: 100 × 40 at scale 2 is 200 × 80 pixels,
    // still painted as 100 × 40.
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(fill);
    return image;
}

void DrawPicturePart(QPainter& painter, QPointF at, const QImage& picture, const QRectF& source) {
    const qreal ratio = picture.devicePixelRatio();
    // drawImage takes its source in the picture's pixels but its target in units: at ratio 2 a
    // part at (10, 5) sized 20 × 10 is read from (20, 10) sized 40 × 20.
    const QRectF pixels(source.topLeft() * ratio, source.size() * ratio);
    painter.drawImage(QRectF(at, source.size()), picture, pixels);
}

void FillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void StrokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                   qreal width) {
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so moving in by half the width keeps the whole line inside the
    // rect.
    const qreal half = width / 2;
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
    painter.restore();
}

void ButtonFace(QPainter& painter, const QRectF& rect, Look look, qreal radius) {
    const QRectF face = rect.adjusted(1, 1, -1, -1);
    switch (look) {
        case Look::Normal:
            FillRounded(painter, face, radius, palette::kButton);
            StrokeRounded(painter, face, radius, palette::kButtonEdge);
            break;
        case Look::Over:
            FillRounded(painter, face, radius, palette::kButtonOver);
            StrokeRounded(painter, face, radius, palette::kAccent, 1.5);
            break;
        case Look::Down: {
            FillRounded(painter, face, radius, palette::kButtonDown);
            StrokeRounded(painter, face, radius, palette::kAccentDeep, 1.5);
            // The bar keeps clear of the rounded corners and ends 1.5 above the face's bottom
            // edge: a face 98 wide with radius 8 gets a bar 82 wide.
            const QRectF bar(face.left() + radius, face.bottom() - 4, face.width() - 2 * radius,
                             2.5);
            FillRounded(painter, bar, 1.25, palette::kAccent);
            break;
        }
        case Look::Disabled:
            FillRounded(painter, face, radius, palette::kButtonOff);
            StrokeRounded(painter, face, radius, palette::kButtonOffEdge);
            break;
    }
}

void FlatButtonFace(QPainter& painter, const QRectF& rect, Look look, bool danger) {
    const QRectF face = rect.adjusted(2, 2, -2, -2);
    // Normal and Disabled match neither test and leave the background as it was.
    if (look == Look::Over)
        FillRounded(painter, face, 8, danger ? palette::kDanger : palette::kButtonOver);
    if (look == Look::Down) {
        FillRounded(painter, face, 8, danger ? palette::kDanger.darker(140) : palette::kButtonDown);
        StrokeRounded(painter, face, 8, palette::kAccentDeep);
    }
}

QColor GlyphColor(Look look) {
    switch (look) {
        case Look::Normal:
            return palette::kTextDim;
        case Look::Over:
            return palette::kText;
        case Look::Down:
            return palette::kAccent;
        case Look::Disabled:
            return palette::kTextFaint;
    }
    return palette::kTextDim;
}

void DrawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& color, int flags) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, flags, text);
    painter.restore();
}

void DrawSpacedText(QPainter& painter, const QRectF& rect, const QString& text, QFont font,
                    const QColor& color, qreal spacing, int flags) {
    // The font came by value, so the spacing does not reach the caller's font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    DrawText(painter, rect, text, font, color, flags);
}

}  // namespace tarnix::skingen
