// The mark a skinned control draws while it has the keyboard focus: a 2-pixel ring in the skin's
// accent colour on its outer edge, with a dark line inside it, so that the mark stays visible on
// the dark pictures and over a key whose lighting outline has the accent colour.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace tarnix {

QColor FocusMarkColour();
void DrawFocusMark(QPainter& painter, const QRect& area);

}  // namespace tarnix
