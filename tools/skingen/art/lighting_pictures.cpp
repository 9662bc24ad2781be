/*
 * Draws the small controls of one panel into separate images and returns them as a list of file
 * names with pictures. Each drawing function takes a state and a scale, starts from a fresh canvas
 * and paints from back to front in units, so the coordinates stay the same at every scale.
 * LightingPictures calls them once per state and decides which file name belongs to which state.
 * Nothing is shared between the pictures.
 */
#include "art/lighting_pictures.h"

#include <QLinearGradient>
#include <QPainter>

#include "art/drawing.h"
#include "art/glyphs.h"
#include "art/palette.h"

namespace tarnix::skingen {
namespace {

using Picture = std::pair<QString, QImage>;

// The rainbow flag changes only the track of a switch that is on. An off switch takes the plain
// branch either way, so both kinds of switch have the same off picture.
QImage Switch(bool on, bool rainbow, int scale) {
    QImage image = Canvas(56, 28, scale, palette::kPanel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(4, 5, 48, 18);
    if (on && rainbow) {
        QLinearGradient colors(track.topLeft(), track.topRight());
        const QColor stops[] = {
            {255, 40, 40}, {255, 200, 0}, {40, 220, 90}, {0, 150, 255}, {180, 60, 255}};
        // The five stops land at 0, 0.25, 0.5, 0.75 and 1. Dividing by 4.0 matters: integer
        // division would put the first four at 0.
        for (int i = 0; i < 5; ++i)
            colors.setColorAt(i / 4.0, stops[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(colors);
        p.drawRoundedRect(track, 9, 9);
    } else {
        FillRounded(p, track, 9, on ? palette::kAccent : QColor(44, 49, 58));
        if (!on) StrokeRounded(p, track, 9, palette::kButtonEdge);
    }
    // The knob keeps 2 units from the track's end in both states: off it spans 6 to 20 in a track
    // starting at 4, on it spans 36 to 50 in a track ending at 52.
    const QRectF knob(on ? 36 : 6, 7, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(255, 255, 255) : palette::kTextDim);
    p.drawEllipse(knob);
    return image;
}

// Six stops; the rail is filled up to the chosen one.
QImage Slider(int position, int scale) {
    // Position runs from 0 to 5. The stops lie 176 / 5 = 35.2 units apart, so position 3 puts the
    // knob's centre at 12 + 105.6 = 117.6.
    QImage image = Canvas(200, 28, scale, palette::kPanel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal left = 12;
    const qreal step = (200 - 2 * left) / 5;
    const qreal x = left + position * step;
    FillRounded(p, QRectF(left - 3, 11, 200 - 2 * left + 6, 6), 3, QColor(44, 49, 58));
    // The gradient ends at the knob, not at the end of the rail, so the full accent is reached at
    // whatever position is chosen.
    QLinearGradient fill(QPointF(left, 0), QPointF(x, 0));
    fill.setColorAt(0, palette::kAccentDeep);
    fill.setColorAt(1, palette::kAccent);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The fill reaches 3 units past both centres to match the rounded rail below it. At position 0
    // it is 6 units wide and disappears under the knob.
    p.drawRoundedRect(QRectF(left - 3, 11, x - left + 6, 6), 3, 3);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i <= position ? QColor(255, 214, 170) : palette::kTextFaint);
        p.drawEllipse(QPointF(left + i * step, 14), 1.6, 1.6);
    }
    // The knob comes after the rail and the stop dots so that it covers the dot at its own
    // position. Its translucent shadow sits one unit lower and goes first; the pen is still off
    // from the rail.
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QPointF(x, 15), 10, 10);
    p.setBrush(QColor(245, 246, 248));
    p.drawEllipse(QPointF(x, 14), 8, 8);
    p.setBrush(palette::kAccent);
    p.drawEllipse(QPointF(x, 14), 3, 3);
    return image;
}

QImage ChoiceButton(Glyph glyph, bool chosen, int scale) {
    QImage image = Canvas(56, 32, scale, palette::kPanel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    ButtonFace(p, QRectF(0, 0, 56, 32), chosen ? Look::Down : Look::Normal);
    // The 24-unit glyph box is centred on the face: 16 units remain on either side and 4 above and
    // below.
    DrawGlyph(p, glyph, QRectF(16, 4, 24, 24), chosen ? palette::kAccent : palette::kTextDim, 2);
    return image;
}

QImage Swatch(const QColor& color, bool chosen, int scale) {
    QImage image = Canvas(34, 34, scale, palette::kPanel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The white ring has radius 15 and a pen 2 wide, so it covers radii 14 to 16 and stays inside
    // the 34-unit canvas. The chosen disc shrinks from 12 to 11, which leaves a gap of 3 units to
    // the ring.
    if (chosen) {
        p.setPen(QPen(QColor(255, 255, 255), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(17, 17), 15, 15);
    }
    // The pen must be switched off again, or a chosen disc would get the ring's white outline too.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(17, 17), chosen ? 11 : 12, chosen ? 11 : 12);
    if (chosen) DrawGlyph(p, Glyph::Check, QRectF(9, 9, 16, 16), QColor(20, 20, 20), 2.4);
    return image;
}

// Frames count from 1. Each starts 36 degrees further clockwise: frame 1 at 90 degrees (the top),
// frame 2 at 54, frame 10 at -234. One more step gives -270, the top again, so ten frames loop
// without a jump.
QImage BusyFrame(int frame, int scale) {
    QImage image = Canvas(24, 24, scale, palette::kWindow);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(44, 49, 58), 3));
    p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
    p.setPen(QPen(palette::kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise; the arc turns clockwise frame by frame.
    p.drawArc(QRectF(3.5, 3.5, 17, 17), (90 - 36 * (frame - 1)) * 16, -100 * 16);
    return image;
}

void AddPair(std::vector<Picture>& pictures, const char* plain, const char* chosen, Glyph glyph,
             int scale) {
    pictures.push_back({plain, ChoiceButton(glyph, false, scale)});
    pictures.push_back({chosen, ChoiceButton(glyph, true, scale)});
}

}  // namespace

std::vector<Picture> LightingPictures(int scale) {
    std::vector<Picture> pictures = {{"dengup.bmp", Switch(false, false, scale)},
                                     {"dengdown.bmp", Switch(true, false, scale)},
                                     {"sjsup.bmp", Switch(false, true, scale)},
                                     {"sjsdown.bmp", Switch(true, true, scale)}};
    for (int n = 0; n <= 5; ++n)
        pictures.push_back({QString("%1.bmp").arg(n), Slider(n, scale)});
    // The second slider shows the same six pictures under the next six numbers, so its position 2
    // is 8.bmp.
    for (int p = 0; p <= 5; ++p)
        pictures.push_back({QString("%1.bmp").arg(6 + p), Slider(p, scale)});
    AddPair(pictures, "leftup.bmp", "leftdown.bmp", Glyph::ArrowLeft, scale);
    AddPair(pictures, "rightup.bmp", "rightdown.bmp", Glyph::ArrowRight, scale);
    AddPair(pictures, "upup.bmp", "updown.bmp", Glyph::ArrowUp, scale);
    AddPair(pictures, "downup.bmp", "downdown.bmp", Glyph::ArrowDown, scale);
    AddPair(pictures, "kuosan.bmp", "kuosandown.bmp", Glyph::Spread, scale);
    AddPair(pictures, "julong.bmp", "julongdown.bmp", Glyph::Gather, scale);
    AddPair(pictures, "user1up.bmp", "user1down.bmp", Glyph::Brush, scale);
    AddPair(pictures, "user2up.bmp", "user2down.bmp", Glyph::Bucket, scale);
    const std::pair<const char*, QColor> swatches[] = {{"hong", {240, 48, 48}},
                                                       {"huang", {255, 204, 0}},
                                                       {"lv", {40, 210, 90}},
                                                       {"lan", {40, 120, 255}}};
    // Each colour gives two files, for example hong.bmp for the plain swatch and hongok.bmp for
    // the chosen one.
    for (const auto& [name, color] : swatches) {
        pictures.push_back({QString("%1.bmp").arg(name), Swatch(color, false, scale)});
        pictures.push_back({QString("%1ok.bmp").arg(name), Swatch(color, true, scale)});
    }
    for (int frame = 1; frame <= 10; ++frame) {
        pictures.push_back({QString("jdt%1.bmp").arg(frame), BusyFrame(frame, scale)});
    }
    return pictures;
}

}  // namespace tarnix::skingen
