// Qt's raster engine hands a fill or a picture that covers about 96 rows of device pixels or
// more to its thread pool in parts. For the size of a key the hand-overs cost more than the
// drawing, and the lighting preview draws a hundred keys twenty times a second (at scale 2 every
// key is that tall): drawn in bands of at most 64 device rows, it all stays on this thread.
#pragma once

#include <QRect>
#include <algorithm>

namespace tarnix {

// Calls `draw(band)` for consecutive bands of `area` (logical pixels) that together cover it,
// none taller than 64 rows of device pixels at `devicePixelRatio`.
template <typename Draw>
void DrawInDeviceBands(const QRect& area, qreal devicePixelRatio, Draw draw) {
    constexpr qreal kBandDeviceRows = 64;
    const int band =
        std::max(1, static_cast<int>(kBandDeviceRows / std::max<qreal>(devicePixelRatio, 1)));
    for (int top = area.top(); top <= area.bottom(); top += band)
        draw(QRect(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top)));
}

}  // namespace tarnix
