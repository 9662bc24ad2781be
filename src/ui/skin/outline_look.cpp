#include "ui/skin/outline_look.h"

#include <QPainter>
#include <QRgba64>
#include <algorithm>

namespace tarnix {

bool OutlineLook::Handles(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

void OutlineLook::Darken(const QImage& backdrop, const QRect& pixels, QImage::Format format) {
    // Qt's fill of a translucent colour makes each pixel the premultiplied colour plus the pixel
    // times the fill's transparency. The second part stays for every colour: a fill of
    // transparent black leaves just it, worked out by Qt's own arithmetic.
    darkened_ = backdrop.copy(pixels).convertToFormat(format);
    darkened_.setDevicePixelRatio(1);
    QPainter painter(&darkened_);
    painter.fillRect(darkened_.rect(), QColor(0, 0, 0, kOutlineFillAlpha));
    painter.end();
    backdropKey_ = backdrop.cacheKey();
    pixels_ = pixels;
}

const QImage& OutlineLook::Compose(const QImage& backdrop, const QRect& pixels, int penPixels,
                                   QColor colour, QImage::Format format) {
    // Every pixel of the look is opaque: as RGB32 it is drawn by a plain copy on either format.
    if (composed_.size() != pixels.size()) composed_ = QImage(pixels.size(), QImage::Format_RGB32);
    composed_.setDevicePixelRatio(backdrop.devicePixelRatio());
    ComposeInto(composed_, QPoint(0, 0), backdrop, pixels, penPixels, colour, format);
    return composed_;
}

void OutlineLook::ComposeOnto(QImage& target, QPoint at, const QImage& backdrop,
                              const QRect& pixels, int penPixels, QColor colour) {
    ComposeInto(target, at, backdrop, pixels, penPixels, colour, target.format());
}

void OutlineLook::ComposeInto(QImage& target, QPoint at, const QImage& backdrop,
                              const QRect& pixels, int penPixels, QColor colour,
                              QImage::Format format) {
    if (darkened_.isNull() || backdropKey_ != backdrop.cacheKey() || pixels_ != pixels ||
        darkened_.format() != format) {
        Darken(backdrop, pixels, format);
    }
    // The colour as Qt fills with it: premultiplied at 16 bits a channel, then rounded to 8.
    QColor fill = colour;
    fill.setAlpha(kOutlineFillAlpha);
    const quint32 share = qPremultiply(fill.rgba64()).toArgb32();
    // The darkened pixel holds the fill's alpha already (a transparent black fill's own part).
    const quint32 addition = share & 0x00FFFFFFu;
    const quint32 border = colour.rgb() | 0xFF000000u;
    const int width = pixels.width();
    const int height = pixels.height();
    const int innerLeft = std::min(penPixels, width);
    const int innerRight = std::max(innerLeft, width - penPixels);
    uchar* const bits = target.bits() + at.y() * target.bytesPerLine() + at.x() * 4;
    const qsizetype stride = target.bytesPerLine();
    const uchar* const darkened = darkened_.constBits();
    const qsizetype darkenedStride = darkened_.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<quint32*>(bits + y * stride);
        const bool inner = y >= penPixels && y < height - penPixels;
        if (!inner) {
            std::fill(out, out + width, border);
            continue;
        }
        const auto* in = reinterpret_cast<const quint32*>(darkened + y * darkenedStride);
        std::fill(out, out + innerLeft, border);
        for (int x = innerLeft; x < innerRight; ++x)
            out[x] = in[x] + addition;
        std::fill(out + innerRight, out + width, border);
    }
}

void OutlineLook::Clear() {
    darkened_ = QImage();
    composed_ = QImage();
    backdropKey_ = 0;
    pixels_ = QRect();
}

}  // namespace tarnix
