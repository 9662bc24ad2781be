/*
 * Paints one keycap from back to front: the glow if lit, the skirt, the shaded face, the outline
 * of its state and finally the legend. DrawKeyCap derives each rectangle from the one before, cell
 * to skirt to face, so a change to the cell or the gap carries through to the rest. ColorsOf gives
 * the look's colours, and DrawLegendText chooses font size and arrangement from the kind of
 * legend. The face's position depends on the look, so whatever sits on it has to use FaceOf's
 * result.
 */
#include "art/keycaps.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "art/drawing.h"
#include "art/fonts.h"
#include "art/palette.h"

namespace tarnix::skingen {
namespace {

constexpr qreal kGap = 3;  // half the space between two caps
constexpr qreal kSkirtRadius = 6;
constexpr qreal kFaceRadius = 5;

struct CapColors {
    QColor skirt;
    QColor faceTop;
    QColor faceBottom;
    QColor legend;
};

CapColors ColorsOf(CapLook look) {
    switch (look) {
        case CapLook::Normal:
            return {palette::kCapSkirt, palette::kCapTop, palette::kCapTopLow, palette::kLegend};
        case CapLook::Over:
            return {QColor(36, 40, 48), palette::kCapOver, QColor(51, 57, 68),
                    QColor(255, 255, 255)};
        case CapLook::Down:
            return {QColor(24, 27, 33), palette::kCapDown, QColor(30, 34, 41), palette::kAccent};
        case CapLook::Assigned:
            return {QColor(40, 29, 22), QColor(78, 50, 28), QColor(66, 42, 24),
                    QColor(255, 178, 102)};
        case CapLook::Unlit:
            return {QColor(20, 22, 27), QColor(29, 32, 39), QColor(26, 29, 35),
                    QColor(92, 99, 112)};
        case CapLook::Lit:
            return {QColor(44, 48, 57), QColor(64, 70, 82), QColor(56, 62, 73),
                    QColor(255, 255, 255)};
    }
    return ColorsOf(CapLook::Normal);
}

QRectF FaceOf(const QRectF& skirt, CapLook look) {
    const qreal sink = look == CapLook::Down ? 2 : 0;
    // The face sits higher than the skirt's middle, leaving a deeper front edge. When pressed, top
    // and bottom both move by 2, so the height stays: on a skirt 50 high the face runs from 2 to
    // 44, and pressed from 4 to 46.
    return skirt.adjusted(3, 2 + sink, -3, -6 + sink);
}

// F-keys, G-keys and Fn read as names but are set like the letters, a little smaller.
bool IsKeyNumberName(const QString& text) {
    if (text == "Fn") return true;
    // Accepts F or G followed by one or two digits, such as F5, F12 or G3.
    if (text.size() < 2 || text.size() > 3 || (text[0] != 'F' && text[0] != 'G')) return false;
    for (int i = 1; i < text.size(); ++i) {
        if (!text[i].isDigit()) return false;
    }
    return true;
}

// Words take one line when they fit, else two lines at the space, else a smaller size.
void DrawWords(QPainter& painter, const QRectF& area, const QString& text, const QColor& color) {
    // Both arrangements are tried at one size before going to the next, so two lines at 11 win
    // over one line at 10. Only widths are compared, not heights.
    for (int pixels = 11; pixels >= 8; --pixels) {
        const QFont font = SkinFont(pixels);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= area.width()) {
            DrawText(painter, area, text, font, color);
            return;
        }
        if (text.contains(' ')) {
            QString lines = text;
            // Every space becomes a line break, so a legend of three words is measured and drawn
            // as three lines.
            lines.replace(' ', '\n');
            qreal widest = 0;
            for (const QString& line : lines.split('\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            if (widest <= area.width()) {
                // Split text is set at 10 at most, even when it was measured at 11; the smaller
                // size is narrower, so it still fits.
                DrawText(painter, area, lines, SkinFont(std::min(pixels, 10)), color);
                return;
            }
        }
    }
    // Nothing fitted even at 8, so the text is drawn at that size and may run past the area.
    DrawText(painter, area, text, SkinFont(8), color);
}

void DrawLegendText(QPainter& painter, const QRectF& face, const KeyLegend& legend,
                    const QColor& color) {
    const QString text = QString::fromStdString(legend.text);
    const QRectF area = face.adjusted(2, 1, -2, -1);
    // This test comes first because a key with a shifted character usually has a one-character
    // text as well, which the next branch would otherwise take, dropping the shifted one.
    if (!legend.shifted.empty()) {
        const QFont font = SkinFont(12, true);
        // The halves are pushed 1 towards each other to bring the characters closer: with an area
        // 40 high they span 1 to 21 and 19 to 39.
        const qreal half = area.height() / 2;
        DrawText(painter, QRectF(area.left(), area.top() + 1, area.width(), half),
                 QString::fromStdString(legend.shifted), font, color);
        DrawText(painter, QRectF(area.left(), area.top() + half - 1, area.width(), half), text,
                 font, color);
    } else if (text.size() == 1) {
        DrawText(painter, area, text, SkinFont(15, true), color);
    } else if (IsKeyNumberName(text)) {
        DrawText(painter, area, text, SkinFont(12, true), color);
    } else {
        DrawWords(painter, area, text, color);
    }
}

void DrawGlowBelow(QPainter& painter, const QRectF& skirt, const QColor& color) {
    // The gradient ends at 0.75 of the longer side: for a skirt 50 wide that is 37.5 from the
    // centre, so at the side edge, 25 out, a third of the alpha of 90 is left.
    QRadialGradient glow(skirt.center(), std::max(skirt.width(), skirt.height()) * 0.75);
    QColor inner = color;
    inner.setAlpha(90);
    QColor outer = color;
    outer.setAlpha(0);
    glow.setColorAt(0, inner);
    glow.setColorAt(1, outer);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // Growing the skirt by 2.5 keeps the glow half a unit inside the cell, so it does not spill
    // onto neighbouring keys. The skirt painted afterwards covers all but this rim.
    painter.drawRoundedRect(skirt.adjusted(-kGap + 0.5, -kGap + 0.5, kGap - 0.5, kGap - 0.5), 7, 7);
    painter.restore();
}

void DrawCorner(QPainter& painter, const QRectF& face) {
    QPainterPath mark;
    mark.moveTo(face.right() - 10, face.top());
    mark.lineTo(face.right() - kFaceRadius, face.top());
    // The curve follows the face's own rounding, so the mark does not stick out at the corner;
    // closing the path adds the slanted edge.
    mark.quadTo(face.right(), face.top(), face.right(), face.top() + kFaceRadius);
    mark.lineTo(face.right(), face.top() + 10);
    mark.closeSubpath();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kAccent);
    painter.drawPath(mark);
    painter.restore();
}

}  // namespace

void DrawKeyCap(QPainter& painter, const KeyCap& cap, const KeyLegend& legend, CapLook look) {
    const QRectF cell = ToQ(cap.rect);
    const QRectF skirt = cell.adjusted(kGap, kGap, -kGap, -kGap);
    const CapColors colors = ColorsOf(look);
    // The glow has to come before the skirt, or it would lie over the cap.
    if (look == CapLook::Lit) DrawGlowBelow(painter, skirt, QColor(255, 255, 255));
    FillRounded(painter, skirt, kSkirtRadius, colors.skirt);
    const QRectF face = FaceOf(skirt, look);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, colors.faceTop);
    shade.setColorAt(1, colors.faceBottom);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(face, kFaceRadius, kFaceRadius);
    painter.setPen(QPen(QColor(255, 255, 255, look == CapLook::Unlit ? 6 : 16), 1));
    // The half-unit offset puts the 1-wide highlight wholly inside the face's top edge, and it
    // stops short of the rounded corners.
    painter.drawLine(QPointF(face.left() + kFaceRadius, face.top() + 0.5),
                     QPointF(face.right() - kFaceRadius, face.top() + 0.5));
    painter.restore();
    if (look == CapLook::Over) StrokeRounded(painter, skirt, kSkirtRadius, palette::kAccent, 1.5);
    if (look == CapLook::Down) StrokeRounded(painter, skirt, kSkirtRadius, palette::kAccentDeep, 2);
    if (look == CapLook::Assigned) {
        StrokeRounded(painter, skirt, kSkirtRadius, QColor(150, 84, 30), 1);
        DrawCorner(painter, face);
    }
    // Drawn last so that neither the shading nor the corner mark covers the text.
    DrawLegendText(painter, face, legend, colors.legend);
}

}  // namespace tarnix::skingen
