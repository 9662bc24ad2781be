// The lighting look of a key drawn in one copy: the window's background beneath the key with a
// translucent fill of the colour over it, and a border of the colour around it, made up in a
// picture of the key's own. It is exactly what painting the background and then the fill and
// the border gives, pixel for pixel, at a fraction of the cost: the background beneath the key is
// darkened once, and each colour after that only adds the fill's share to every pixel (the
// lighting preview gives a hundred keys a new colour twenty times a second).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace tarnix {

// The opacity of the fill inside the border (of 255).
inline constexpr int kOutlineFillAlpha = 90;
// The border's width in logical pixels.
inline constexpr int kOutlinePen = 2;

class OutlineLook {
  public:
    // Whether pictures of `format` are made up here: the 32-bit formats a window draws on.
    static bool Handles(QImage::Format format);

    // The look of the key that covers `pixels` of `backdrop` (device pixels, within it) in
    // `colour`, in `format` (one Handles takes), at the backdrop's pixel ratio, whose border is
    // `penPixels` device pixels wide. The picture is valid until the next call.
    const QImage& Compose(const QImage& backdrop, const QRect& pixels, int penPixels, QColor colour,
                          QImage::Format format);
    // The same look made up straight in `target` (of a format Handles takes), its top left
    // corner at `at`: the key's whole rectangle must lie within `target`.
    void ComposeOnto(QImage& target, QPoint at, const QImage& backdrop, const QRect& pixels,
                     int penPixels, QColor colour);
    // Frees the darkened background and the picture.
    void Clear();

  private:
    void Darken(const QImage& backdrop, const QRect& pixels, QImage::Format format);
    // Darkens for `format` first when the background, the key's place or the format changed.
    void ComposeInto(QImage& target, QPoint at, const QImage& backdrop, const QRect& pixels,
                     int penPixels, QColor colour, QImage::Format format);

    qint64 backdropKey_ = 0;
    QRect pixels_;
    QImage darkened_;  // the background beneath the key with a transparent black fill over it
    QImage composed_;
};

}  // namespace tarnix
