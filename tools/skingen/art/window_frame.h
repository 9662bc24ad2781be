// What every window shares: the rounded dark body with its title strip, and the shape picture
// that cuts the rounded corners out (white is cut out).
#pragma once

#include <QImage>
#include <QPainter>

namespace tarnix::skingen {

inline constexpr int kWindowRadius = 12;

void PaintWindowFrame(QPainter& painter, int width, int height, int titleHeight);

// Black inside the rounded window, pure white outside; no pixel in between.
QImage ShapePicture(int width, int height);

// A fresh picture for a window of width × height units at `scale` pixels per unit, filled with
// the window colour.
QImage NewWindowImage(int width, int height, int scale);

}  // namespace tarnix::skingen
