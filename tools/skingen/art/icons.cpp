/*
 * Draws the program's icons in two ways. The notification-area pictures are painted directly:
 * TrayIcon has PaintKeyboard draw the shared keyboard and then lays a mark for the state over it.
 * The application icon has a single source, the SVG text, which ApplicationIcon renders at
 * whatever size is asked for, so the scalable and the fixed-size icons cannot drift apart.
 */
#include "art/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "art/drawing.h"
#include "art/palette.h"

namespace tarnix::skingen {
namespace {

// A small keyboard: a rounded body with two rows of keys and a space bar.
void PaintKeyboard(QPainter& p, const QColor& body, const QColor& keys, const QColor& accent) {
    // The pen and brush set from here on are not restored, so a caller has to set its own before
    // painting more.
    FillRounded(p, QRectF(4, 16, 56, 34), 8, body);
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 6; ++column) {
            const bool hot = row == 0 && column == 1;
            p.setBrush(hot ? accent : keys);
            // The second row is shifted by 2, so its last key ends at 10 + 38 + 2 + 5.6 = 55.6,
            // still inside the body's right edge at 60.
            p.drawRoundedRect(QRectF(10 + column * 7.6 + row * 2, 21 + row * 8, 5.6, 5.6), 1.5,
                              1.5);
        }
    }
    p.setBrush(keys);
    p.drawRoundedRect(QRectF(18, 39, 28, 5), 2, 2);
}

}  // namespace

QImage TrayIcon(int iconId) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (iconId) {
        case 128:
            // The accent equals the key colour here, so no key stands out on the greyed keyboard.
            PaintKeyboard(p, QColor(92, 98, 110), QColor(46, 50, 58), QColor(46, 50, 58));
            p.setPen(QPen(QColor(235, 238, 243), 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(46, 50), QPointF(58, 62));
            p.drawLine(QPointF(58, 50), QPointF(46, 62));
            break;
        case 142:
            PaintKeyboard(p, QColor(235, 238, 243), QColor(40, 44, 52), palette::kAccent);
            p.setPen(Qt::NoPen);
            p.setBrush(palette::kAccent);
            p.drawEllipse(QPointF(53, 11), 9, 9);
            break;
        // 141 lands here, and so does any id without a case of its own.
        default:
            PaintKeyboard(p, QColor(235, 238, 243), QColor(40, 44, 52), palette::kAccent);
            break;
    }
    return image;
}

std::string ApplicationIconSvg() {
    // The text starts right after the opening bracket because an XML declaration must be the very
    // first thing in a document.
    return R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="body" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#262a33"/>
      <stop offset="1" stop-color="#14161b"/>
    </linearGradient>
    <linearGradient id="cap" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffa04a"/>
      <stop offset="1" stop-color="#e0700c"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="240" height="240" rx="52" fill="url(#body)"/>
  <rect x="8.5" y="8.5" width="239" height="239" rx="51.5" fill="none" stroke="#3a3f4a"/>
  <rect x="56" y="52" width="144" height="144" rx="30" fill="#c45c08"/>
  <rect x="70" y="60" width="116" height="108" rx="22" fill="url(#cap)"/>
  <path d="M98 92 h60 M128 92 v52" stroke="#15171c" stroke-width="16" stroke-linecap="round" fill="none"/>
</svg>
)svg";
}

QImage ApplicationIcon(int size) {
    const std::string svg = ApplicationIconSvg();
    // fromRawData does not copy the text, so svg has to outlive the byte array; as a local
    // declared before the renderer, it does.
    QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), static_cast<qsizetype>(svg.size())));
    if (!renderer.isValid()) return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    return image;
}

}  // namespace tarnix::skingen
