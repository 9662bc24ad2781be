/*
 * Paints the body and title strip common to windows, and makes the matching two-colour shape mask
 * and the blank image to paint on. Frame and mask use the same corner radius, so the mask follows
 * the painted edge.
 */
#include "art/window_frame.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "art/drawing.h"
#include "art/palette.h"

namespace tarnix::skingen {

void PaintWindowFrame(QPainter& painter, int width, int height, int titleHeight) {
    const QRectF body(0, 0, width, height);
    FillRounded(painter, body, kWindowRadius, palette::kWindow);
    painter.save();
    QPainterPath title;
    title.addRoundedRect(body, kWindowRadius, kWindowRadius);
    QPainterPath strip;
    strip.addRect(0, 0, width, titleHeight);
    QLinearGradient shade(0, 0, 0, titleHeight);
    shade.setColorAt(0, palette::kTitleBar.lighter(112));
    shade.setColorAt(1, palette::kTitleBar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    // Intersecting the strip with the rounded body gives it round upper corners and a straight
    // lower edge.
    painter.drawPath(title.intersected(strip));
    painter.restore();
    painter.fillRect(QRectF(0, titleHeight, width, 1), palette::kHairline);
    // The outline goes last so that the title strip and hairline do not cover it.
    StrokeRounded(painter, body, kWindowRadius, palette::kWindowEdge);
}

QImage ShapePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    // Smoothing would leave grey pixels along the corners, which are neither inside nor outside.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    painter.drawRoundedRect(QRectF(0, 0, width, height), kWindowRadius, kWindowRadius);
    return image;
}

QImage NewWindowImage(int width, int height, int scale) {
    return Canvas(width, height, scale, palette::kWindow);
}

}  // namespace tarnix::skingen
