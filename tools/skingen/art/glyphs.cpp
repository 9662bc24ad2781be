/*
 * Turns a Glyph value into a path on a 24 × 24 grid and paints it into a box of the caller's
 * choice. OutlinePath assembles the path from small builders for strokes, arrows, boxes and
 * circles, and DrawGlyph scales it, centres it and picks either a pen or a brush. The grid
 * coordinates carry no colour or line width, so a new glyph needs a case in OutlinePath, and an
 * entry in IsFilled only if it is solid. DrawLevelBars stands apart: it works directly in units
 * and does not scale with its box.
 */
#include "art/glyphs.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace tarnix::skingen {
namespace {

QPainterPath Lines(std::initializer_list<std::initializer_list<QPointF>> strokes) {
    QPainterPath path;
    for (const auto& stroke : strokes) {
        bool first = true;
        for (const QPointF& point : stroke) {
            // Each inner list becomes a subpath of its own, so separate strokes are not joined.
            // Nothing closes a subpath here; a closed shape has to repeat its first point at the
            // end.
            if (first)
                path.moveTo(point);
            else
                path.lineTo(point);
            first = false;
        }
    }
    return path;
}

QPainterPath Arrow(QPointF from, QPointF to) {
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    // The two points must differ, as the length is a divisor. For (12, 4.5) to (12, 15) the length
    // is 10.5, u is (0, 1) and n is (-1, 0).
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    // The head's wings start 5 back from the tip and 4.5 to either side: with the tip at (12, 15)
    // they are at (7.5, 10) and (16.5, 10).
    const QPointF head = to - u * 5;
    return Lines({{from, to}, {head + n * 4.5, to, head - n * 4.5}});
}

QPainterPath RoundedBox(QRectF rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath Circle(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath KeyboardPath() {
    QPainterPath path = RoundedBox({2.5, 6.5, 19, 11}, 2);
    // Each x is a key's centre, hence the shift by half of 1.2. The squares are only stroked, but
    // in a 24-unit box the default pen of 1.8 reaches 0.9 inwards, past the middle, and fills them
    // to dots.
    for (qreal x : {6.0, 9.5, 13.0, 16.5})
        path.addRect(x - 0.6, 9.4, 1.2, 1.2);
    // The second row's keys sit roughly midway between those of the first, as on a staggered
    // keyboard.
    for (qreal x : {7.7, 11.2, 14.7})
        path.addRect(x - 0.6, 12.0, 1.2, 1.2);
    path.moveTo(8, 14.8);
    path.lineTo(16, 14.8);
    return path;
}

QPainterPath OutlinePath(Glyph glyph) {
    switch (glyph) {
        case Glyph::Close:
            return Lines({{{7, 7}, {17, 17}}, {{17, 7}, {7, 17}}});
        case Glyph::Minimise:
            return Lines({{{6.5, 15}, {17.5, 15}}});
        case Glyph::Help: {
            QPainterPath path;
            path.moveTo(8.8, 9.2);
            // The two curves meet at (15.4, 9.2) and form one stroke; addEllipse then starts its
            // own subpath, so no line ties the dot to the stem.
            path.cubicTo(8.8, 5.2, 15.4, 5.2, 15.4, 9.2);
            path.cubicTo(15.4, 12, 12.1, 11.8, 12.1, 14.6);
            path.addEllipse(QPointF(12.1, 18), 0.6, 0.6);
            return path;
        }
        case Glyph::Menu:
            return Lines({{{6, 8}, {18, 8}}, {{6, 12}, {18, 12}}, {{6, 16}, {18, 16}}});
        case Glyph::Archive: {
            QPainterPath path = RoundedBox({4.5, 8.5, 15, 10}, 1.5);
            path.addPath(
                Lines({{{6, 8.5}, {7.5, 5.5}, {16.5, 5.5}, {18, 8.5}}, {{10, 12}, {14, 12}}}));
            return path;
        }
        case Glyph::Macro: {
            QPainterPath path =
                Lines({{{4.5, 7}, {12.5, 7}}, {{4.5, 12}, {12.5, 12}}, {{4.5, 17}, {10, 17}}});
            path.addPolygon(QPolygonF({{14.5, 9}, {20, 12.5}, {14.5, 16}, {14.5, 9}}));
            return path;
        }
        case Glyph::Plus:
            return Lines({{{12, 6}, {12, 18}}, {{6, 12}, {18, 12}}});
        case Glyph::Minus:
            return Lines({{{6, 12}, {18, 12}}});
        case Glyph::Trash: {
            QPainterPath path = Lines({{{5, 7.5}, {19, 7.5}},
                                       {{10, 7.5}, {10, 5}, {14, 5}, {14, 7.5}},
                                       {{10.2, 11}, {10.2, 16}},
                                       {{13.8, 11}, {13.8, 16}}});
            // The bin's outline is left open at the top, where the lid line at y 7.5 already runs
            // across it.
            path.addPath(Lines({{{6.8, 7.5}, {7.8, 19}, {16.2, 19}, {17.2, 7.5}}}));
            return path;
        }
        case Glyph::Folder:
            return Lines(
                {{{4, 17.5}, {4, 6.5}, {9.5, 6.5}, {11.5, 8.5}, {20, 8.5}, {20, 17.5}, {4, 17.5}},
                 {{4, 11}, {20, 11}}});
        case Glyph::Check:
            return Lines({{{5.5, 12.5}, {10, 17}, {18.5, 7.5}}});
        case Glyph::Cross:
            return Lines({{{7, 7}, {17, 17}}, {{17, 7}, {7, 17}}});
        case Glyph::Download: {
            QPainterPath path = Arrow({12, 4.5}, {12, 15});
            path.addPath(Lines({{{5, 15}, {5, 19}, {19, 19}, {19, 15}}}));
            return path;
        }
        case Glyph::Save: {
            QPainterPath path = Lines({{{5, 5}, {16, 5}, {19, 8}, {19, 19}, {5, 19}, {5, 5}}});
            path.addRect(8.5, 5, 7, 4.5);
            path.addRect(8, 13, 8, 6);
            return path;
        }
        case Glyph::Eraser:
            // The second stroke ends exactly on the two long edges: (8.5, 9.5) lies on x + y = 18
            // and (15, 16) on x + y = 31. Moving an edge means moving this line too.
            return Lines({{{10, 19}, {4.5, 13.5}, {13, 5}, {19.5, 11.5}, {12, 19}, {10, 19}},
                          {{8.5, 9.5}, {15, 16}},
                          {{12, 19}, {19.5, 19}}});
        case Glyph::Keyboard:
            return KeyboardPath();
        case Glyph::Key: {
            QPainterPath path = RoundedBox({5, 5, 14, 14}, 3);
            path.addRoundedRect(QRectF(7.5, 6.5, 9, 8.5), 2, 2);
            return path;
        }
        case Glyph::Record:
            return Circle({12, 12}, 7);
        case Glyph::ToTop: {
            QPainterPath path = Arrow({12, 19}, {12, 8});
            path.addPath(Lines({{{6, 5}, {18, 5}}}));
            return path;
        }
        case Glyph::Up:
            return Arrow({12, 18.5}, {12, 5.5});
        case Glyph::Down:
            return Arrow({12, 5.5}, {12, 18.5});
        case Glyph::ToBottom: {
            QPainterPath path = Arrow({12, 5}, {12, 16});
            path.addPath(Lines({{{6, 19}, {18, 19}}}));
            return path;
        }
        case Glyph::StepDelete:
            return Lines({{{4, 8}, {14, 8}},
                          {{4, 12}, {11, 12}},
                          {{4, 16}, {11, 16}},
                          {{14.5, 12.5}, {19.5, 17.5}},
                          {{19.5, 12.5}, {14.5, 17.5}}});
        case Glyph::ClearAll:
            return Lines({{{4, 7}, {20, 7}},
                          {{4, 11}, {20, 11}},
                          {{4, 15}, {12, 15}},
                          {{15, 14}, {20, 19}},
                          {{20, 14}, {15, 19}}});
        case Glyph::Music: {
            QPainterPath path =
                Lines({{{10, 17}, {10, 5.5}, {19, 4}, {19, 15.5}}, {{10, 9}, {19, 7.5}}});
            // The note heads are centred to the left of their stems and just reach them: 7.6 + 2.5
            // is 10.1 against a stem at x 10, and 16.6 + 2.5 is 19.1 against one at 19.
            path.addEllipse(QPointF(7.6, 17.2), 2.5, 2.1);
            path.addEllipse(QPointF(16.6, 15.7), 2.5, 2.1);
            return path;
        }
        case Glyph::Bolt:
            // The outline looks the same after a half turn about (12, 12), for instance (13.5,
            // 3.5) becomes (10.5, 20.5), which keeps it balanced in its box.
            return Lines({{{13.5, 3.5},
                           {6.5, 13.5},
                           {11.5, 13.5},
                           {10.5, 20.5},
                           {17.5, 10.5},
                           {12.5, 10.5},
                           {13.5, 3.5}}});
        case Glyph::Chip: {
            QPainterPath path = RoundedBox({7, 7, 10, 10}, 1.5);
            for (qreal t : {9.5, 12.0, 14.5}) {
                // One pass adds a pin on each of the four sides, so three values of t give twelve
                // pins, each touching the body's edge at 7 or 17.
                path.addPath(Lines(
                    {{{t, 4}, {t, 7}}, {{t, 17}, {t, 20}}, {{4, t}, {7, t}}, {{17, t}, {20, t}}}));
            }
            return path;
        }
        case Glyph::ArrowLeft:
            return Arrow({19, 12}, {5, 12});
        case Glyph::ArrowRight:
            return Arrow({5, 12}, {19, 12});
        case Glyph::ArrowUp:
            return Arrow({12, 19}, {12, 5});
        case Glyph::ArrowDown:
            return Arrow({12, 5}, {12, 19});
        case Glyph::Spread: {
            // The arrows start 2.5 from the centre to leave room for the dot; Gather stops its
            // tips at the same distance.
            QPainterPath path = Arrow({9.5, 12}, {2.5, 12});
            path.addPath(Arrow({14.5, 12}, {21.5, 12}));
            path.addEllipse(QPointF(12, 12), 1.2, 1.2);
            return path;
        }
        case Glyph::Gather: {
            QPainterPath path = Arrow({1.5, 12}, {9.5, 12});
            path.addPath(Arrow({22.5, 12}, {14.5, 12}));
            path.addEllipse(QPointF(12, 12), 1.2, 1.2);
            return path;
        }
        case Glyph::Brush:
            return Lines({{{19, 4.5}, {11, 12.5}},
                          {{11, 12.5}, {13, 14.5}},
                          {{9.8, 13.2}, {7, 14}, {5.5, 19}, {10.5, 17.5}, {11.8, 15.2}}});
        case Glyph::Bucket:
            return Lines({{{4, 11}, {11, 4}, {18, 11}, {11, 18}, {4, 11}},
                          {{4, 11}, {18, 11}},
                          {{19.5, 15}, {18.2, 17.5}, {19.5, 19}, {20.8, 17.5}, {19.5, 15}}});
        case Glyph::Layers:
            // Only the top sheet is a closed diamond. The lower two show just their front edges, 4
            // apart, because the sheet above would hide the rest.
            return Lines({{{12, 4}, {20, 8}, {12, 12}, {4, 8}, {12, 4}},
                          {{4, 12}, {12, 16}, {20, 12}},
                          {{4, 16}, {12, 20}, {20, 16}}});
        case Glyph::Link:
            return Lines({{{10, 14}, {14, 10}},
                          {{11, 7.5}, {13.5, 5}, {16.5, 5}, {19, 7.5}, {19, 10.5}, {16.5, 13}},
                          {{13, 16.5}, {10.5, 19}, {7.5, 19}, {5, 16.5}, {5, 13.5}, {7.5, 11}}});
    }
    // Reached only for a value outside the enum; the empty path then draws nothing.
    return {};
}

bool IsFilled(Glyph glyph) {
    return glyph == Glyph::Record;
}

}  // namespace

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color,
               qreal stroke) {
    painter.save();
    // The shorter side decides, so the glyph keeps its proportions: a 30 × 20 box gives 20 / 24,
    // about 0.83. The box must not be empty, since the pen width is divided by this scale.
    const qreal scale = std::min(box.width(), box.height()) / 24.0;
    // Translating before scaling keeps the offset in the painter's own units and puts the grid's
    // centre (12, 12) on the box's centre.
    painter.translate(box.center() - QPointF(12 * scale, 12 * scale));
    painter.scale(scale, scale);
    const QPainterPath path = OutlinePath(glyph);
    if (IsFilled(glyph)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
    } else {
        // The painter's scale also stretches the pen, so dividing by it keeps the line width
        // constant: in a 48-unit box the scale is 2 and a 1.8 stroke becomes 0.9 on the grid,
        // drawn as 1.8.
        painter.setPen(QPen(color, stroke / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(path);
    painter.restore();
}

void DrawLevelBars(QPainter& painter, const QRectF& box, int level, const QColor& on,
                   const QColor& off) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const qreal barWidth = 4;
    const qreal gap = 3;
    // Four bars and three gaps take 25 units, so the first bar starts 12.5 left of the centre.
    const qreal left = box.center().x() - (4 * barWidth + 3 * gap) / 2;
    for (int i = 0; i < 4; ++i) {
        // The heights are 5, 8.5, 12 and 15.5. Taking the height off a fixed baseline, 6 below the
        // centre, makes the bars stand level and grow upwards.
        const qreal height = 5 + 3.5 * i;
        const QRectF bar(left + i * (barWidth + gap), box.center().y() + 6 - height, barWidth,
                         height);
        // Level 2 lights the first two bars; 0 or less lights none, and 4 or more lights them all.
        painter.setBrush(i < level ? on : off);
        painter.drawRoundedRect(bar, 1.2, 1.2);
    }
    painter.restore();
}

}  // namespace tarnix::skingen
