// The skin's pictures at the screen's pixel density. Where a screen has more than one device
// pixel to a logical pixel, a picture is loaded from its 2× file ("main_bg@2x.jpg" beside
// "main_bg.jpg") and marked with a device pixel ratio of 2, so that every painting and placing
// stays in logical pixels while the screen gets the picture's own pixels. A skin without 2×
// files, or with a 2× file that does not fit, shows its 1× pictures.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

namespace tarnix {

// The highest device pixel ratio of the screens: 1 without a high-density screen.
qreal ScreenPixelRatio();

// Decodes the picture at `path` (its 1× file) for screens of `screenRatio`: above 1, the 2× file
// when it exists, is exactly twice the 1× picture's size (both read from their headers before
// anything is decoded) and decodes; else the 1× file. Null when the picture cannot be read.
QImage LoadSkinImage(const QString& path, qreal screenRatio = ScreenPixelRatio());
QPixmap LoadSkinPixmap(const QString& path, qreal screenRatio = ScreenPixelRatio());

// A rectangle in logical pixels as the device pixels of a picture of `ratio`.
QRect DevicePixels(const QRect& logical, qreal ratio);

// The part `logical` of `picture`, cut in its device pixels; the piece keeps the picture's ratio.
QPixmap CutOut(const QPixmap& picture, const QRect& logical);

// Draws the part of `picture` that starts at `source` (logical pixels) into `target`, at the
// target's size. Where the screen's ratio is not the picture's (a 2× picture at 150 %), the
// pixels are scaled smoothly rather than dropped.
void DrawSkinPart(QPainter& painter, const QRect& target, const QPixmap& picture, QPoint source);
void DrawSkinPart(QPainter& painter, const QRect& target, const QImage& picture, QPoint source);

}  // namespace tarnix
