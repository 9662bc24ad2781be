// Drawing pieces shared by every window: surfaces, button faces in their four looks, text.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "layout/skin_layout.h"

namespace tarnix::skingen {

// How a control looks in one state picture.
enum class Look { Normal, Over, Down, Disabled };

QRectF ToQ(const Rect& rect);

// A picture of width × height units at `scale` pixels per unit (its device pixel ratio), filled
// with `fill`. A painter on it works in units, so that the same drawing code makes the picture
// at every scale, with text and lines drawn at the picture's own resolution.
QImage Canvas(int width, int height, int scale, const QColor& fill);

// Draws the part `source` (in units) of a picture of any scale at `at` (in units).
void DrawPicturePart(QPainter& painter, QPointF at, const QImage& picture, const QRectF& source);

void FillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill);
void StrokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                   qreal width = 1.0);

// An ordinary push button's face (the program draws the text over it).
void ButtonFace(QPainter& painter, const QRectF& rect, Look look, qreal radius = 8);

// A borderless button that shows only a glyph until the pointer is over it.
void FlatButtonFace(QPainter& painter, const QRectF& rect, Look look, bool danger = false);

// The colour of a glyph on a button in a look.
QColor GlyphColor(Look look);

void DrawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& color, int flags = Qt::AlignCenter);

// Text with extra spacing between the letters, for headings and the word mark.
void DrawSpacedText(QPainter& painter, const QRectF& rect, const QString& text, QFont font,
                    const QColor& color, qreal spacing,
                    int flags = Qt::AlignVCenter | Qt::AlignLeft);

}  // namespace tarnix::skingen
