/*
 * Paints the whole main window with all its controls in one state, and separately the small sheet
 * of arrow tiles. RenderMainWindow makes the image and hands its painter to a short-lived
 * MainPainter, which lays down the surfaces and then the controls on top. Places are looked up in
 * the layout by control key, while the frame sizes and key caps come from the window parts. The
 * requested picture is translated twice, into a look for buttons and a look for key caps, because
 * the two differ in some states.
 */
#include "art/main_art.h"

#include <QPainter>

#include "art/drawing.h"
#include "art/fonts.h"
#include "art/glyphs.h"
#include "art/keycaps.h"
#include "art/palette.h"
#include "art/window_frame.h"

namespace tarnix::skingen {
namespace {

// Unlit and Lit fall through to Normal: those two pictures change the key caps and leave the
// buttons as they are at rest.
Look ButtonLook(MainPicture picture) {
    switch (picture) {
        case MainPicture::Over:
            return Look::Over;
        case MainPicture::Down:
            return Look::Down;
        case MainPicture::Disable:
            return Look::Disabled;
        default:
            return Look::Normal;
    }
}

// The Disable picture does not grey the keys out, it shows them as assigned. The switch has no
// default, so a compiler can warn when a new picture is added without a cap look; the return after
// it covers values outside the enum.
CapLook KeyLook(MainPicture picture) {
    switch (picture) {
        case MainPicture::Normal:
            return CapLook::Normal;
        case MainPicture::Over:
            return CapLook::Over;
        case MainPicture::Down:
            return CapLook::Down;
        case MainPicture::Disable:
            return CapLook::Assigned;
        case MainPicture::Unlit:
            return CapLook::Unlit;
        case MainPicture::Lit:
            return CapLook::Lit;
    }
    return CapLook::Normal;
}

// Keeps references to the painter and the art, so both must outlive it. The button look is worked
// out once in the constructor and stays fixed for the whole picture.
class MainPainter {
  public:
    MainPainter(QPainter& painter, const MainArt& art, MainPicture picture, int scale)
        : p_(painter), art_(art), picture_(picture), look_(ButtonLook(picture)), scale_(scale) {}

    // The surfaces must come first, since their fills would cover controls painted earlier.
    void Paint() {
        PaintSurfaces();
        PaintTitleBar();
        PaintKeyboard();
        PaintIndicators();
        PaintBottomBar();
    }

  private:
    // Needs art.layout to be set; it is null by default and is dereferenced here without a check.
    QRectF At(const std::string& key) const { return ToQ(art_.layout->At(key)); }

    void PaintSurfaces() {
        const MainWindowParts& parts = art_.parts;
        PaintWindowFrame(p_, parts.width, parts.height, parts.titleBar.height);
        const Rect frame = parts.keyboard.frame;
        FillRounded(p_, ToQ(frame), 14, palette::kCase);
        StrokeRounded(p_, ToQ(frame), 14, palette::kCaseEdge);
        // The plate is inset 34 units at the top but only 16 to 18 elsewhere. The extra strip
        // holds the word drawn next, whose box runs from 6 to 30 units below the frame's top and
        // ends 24 units from its right edge.
        const QRectF plate = ToQ(frame).adjusted(18, 34, -18, -16);
        FillRounded(p_, plate, 8, palette::kPlate);
        DrawSpacedText(p_, QRectF(frame.Right() - 220, frame.top + 6, 196, 24), "TARNIX",
                       SkinFont(11, true), palette::kTextFaint, 4,
                       Qt::AlignRight | Qt::AlignVCenter);
        const QRectF panel = ToQ(parts.lightingPanel);
        FillRounded(p_, panel, 12, palette::kPanel);
        // The letters of the colour component fields are the program's: they hide with the
        // fields in the modes without a colour.
        StrokeRounded(p_, panel, 12, palette::kPanelEdge);
        p_.fillRect(QRectF(24, parts.bottomBar.top, parts.width - 48, 1), palette::kHairline);
    }

    void PaintTitleBar() {
        PaintLogo(At("TOLVIR_LINK"));
        // A first level of 0 turns the level bars off for this group.
        PaintSegments({"FUNC_PROFILE1", "FUNC_PROFILE2", "FUNC_PROFILE3"}, 0);
        PaintGlyphButton("FUNC_PROFILES", Glyph::Archive);
        PaintGlyphButton("FUNC_MACRO", Glyph::Macro);
        const std::pair<const char*, Glyph> buttons[] = {{"CONTROL_MENU", Glyph::Menu},
                                                         {"CONTROL_HELP", Glyph::Help},
                                                         {"CONTROL_MINIMIZE", Glyph::Minimise},
                                                         {"CONTROL_CLOSE", Glyph::Close}};
        for (const auto& [key, glyph] : buttons) {
            const QRectF rect = At(key);
            // Close is singled out twice: the button face is told about it, and on hover its glyph
            // turns white where the others use the usual glyph colour.
            const bool close = glyph == Glyph::Close;
            FlatButtonFace(p_, rect, look_, close);
            const QColor color =
                close && look_ == Look::Over ? QColor(255, 255, 255) : GlyphColor(look_);
            DrawGlyph(p_, glyph, rect.adjusted(10, 6, -10, -6), color);
        }
    }

    void PaintLogo(const QRectF& rect) {
        // The disabled look dims both badge and word. Pressing darkens only the badge and hovering
        // colours only the word, so each state changes a different part.
        const QColor mark = look_ == Look::Disabled ? palette::kTextFaint : palette::kAccent;
        const QRectF badge(rect.left() + 4, rect.center().y() - 13, 26, 26);
        FillRounded(p_, badge, 7, look_ == Look::Down ? palette::kAccentDeep : mark);
        // The glyph takes the window's own colour, so it looks cut out of the badge.
        DrawGlyph(p_, Glyph::Key, badge.adjusted(3, 3, -3, -3), palette::kWindow, 2.2);
        const QColor word = look_ == Look::Over ? palette::kAccent : palette::kText;
        DrawSpacedText(p_, rect.adjusted(40, 0, 0, 0), "TARNIX", SkinFont(17, true),
                       look_ == Look::Disabled ? palette::kTextDim : word, 3);
    }

    // A row of buttons joined into one control; `level0` > 0 draws level bars from that level.
    void PaintSegments(const std::vector<std::string>& keys, int firstLevel) {
        // The shared background is the rectangle around the first and last key, so the keys must
        // be listed from one end of the row to the other. The list must not be empty, as front()
        // and back() need an element.
        const QRectF group = At(keys.front()).united(At(keys.back()));
        FillRounded(p_, group, 9, QColor(27, 30, 37));
        StrokeRounded(p_, group, 9, palette::kHairline);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const QRectF rect = At(keys[i]);
            // The divider stands at the left edge of every segment but the first, 9 units short at
            // top and bottom. The face painted next is inset by 3 and leaves it visible.
            if (i > 0)
                p_.fillRect(QRectF(rect.left(), rect.top() + 9, 1, rect.height() - 18),
                            palette::kHairline);
            PaintSegment(rect);
            if (firstLevel > 0) {
                // Each segment shows one level more than the one before it: with a first level of
                // 1, the third segment gets 1 + 2 = 3.
                const QColor on = look_ == Look::Down || look_ == Look::Over ? palette::kAccent
                                  : look_ == Look::Disabled                  ? palette::kTextFaint
                                                                             : palette::kText;
                DrawLevelBars(p_, rect, firstLevel + static_cast<int>(i), on, QColor(60, 66, 78));
            }
        }
    }

    // The normal look paints nothing here, so the group's background shows through as the resting
    // state.
    void PaintSegment(const QRectF& rect) {
        const QRectF face = rect.adjusted(3, 3, -3, -3);
        if (look_ == Look::Over) {
            FillRounded(p_, face, 7, palette::kButtonOver);
            StrokeRounded(p_, face, 7, palette::kAccent);
        } else if (look_ == Look::Down) {
            FillRounded(p_, face, 7, QColor(44, 49, 59));
            // The pressed mark is a bar 2.5 units high that starts 3.5 above the bottom of the
            // face, leaving 1 unit below it.
            FillRounded(p_, QRectF(face.left() + 12, face.bottom() - 3.5, face.width() - 24, 2.5),
                        1.25, palette::kAccent);
        } else if (look_ == Look::Disabled) {
            FillRounded(p_, face, 7, palette::kButtonOff);
        }
    }

    void PaintGlyphButton(const std::string& key, Glyph glyph) {
        const QRectF rect = At(key);
        ButtonFace(p_, rect, look_);
        DrawGlyph(p_, glyph, QRectF(rect.left() + 10, rect.center().y() - 9, 18, 18),
                  GlyphColor(look_));
    }

    void PaintKeyboard() {
        // Caps take their look from the picture itself and not from look_, which has already
        // folded Unlit and Lit into Normal.
        const CapLook look = KeyLook(picture_);
        // Every cap needs a legend under its layout key: at() throws std::out_of_range when one is
        // missing.
        for (const KeyCap& cap : art_.parts.keyboard.caps) {
            DrawKeyCap(p_, cap, art_.legends.at(cap.layoutKey), look);
        }
        // In the Disable picture these two arrows keep their normal look, while the bracket below
        // is shown as selected.
        const Look flip = look_ == Look::Disabled ? Look::Normal : look_;
        for (const auto& [key, glyph] :
             {std::pair{"FLIP_1", Glyph::ArrowLeft}, std::pair{"FLIP_2", Glyph::ArrowRight}}) {
            const QRectF rect = At(key);
            // At rest no face is drawn, only the glyph on the case. What remains after this test
            // is Over or Down, so one choice between two colours is enough.
            if (flip != Look::Normal)
                FillRounded(p_, rect.adjusted(1, 1, -1, -1), 6,
                            flip == Look::Over ? palette::kButtonOver : palette::kButtonDown);
            DrawGlyph(p_, glyph, rect.adjusted(5, 5, -5, -5), GlyphColor(flip), 1.6);
        }
        PaintFlipBracket(At("FLIP_0"), picture_ == MainPicture::Disable);
        // The tile rectangles come from the same MainArrowTiles call that RenderArrowTiles uses,
        // and the tiles are rendered at this window's scale, so the copied parts match in place
        // and resolution. Both arrows show their down tile in every state.
        const ArrowTiles tiles = MainArrowTiles();
        const QImage arrows = RenderArrowTiles(scale_);
        DrawPicturePart(p_, At("LEFT_ARROW").topLeft(), arrows, ToQ(tiles.downLeft));
        DrawPicturePart(p_, At("RIGHT_ARROW").topLeft(), arrows, ToQ(tiles.downRight));
    }

    // The bracket over F1-F4 that the top-row switch belongs to.
    void PaintFlipBracket(const QRectF& rect, bool selected) {
        const QColor color = selected ? palette::kAccent : palette::kTextFaint;
        p_.save();
        p_.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
        // The line runs 4 units below the centre with a 5-unit tick hanging from each end. The
        // label's box stops 8 units above the bottom: in a rectangle 20 high, the line is at 14,
        // the ticks end at 19 and the text has 0 to 12.
        const qreal y = rect.center().y() + 4;
        p_.drawLine(QPointF(rect.left() + 4, y), QPointF(rect.right() - 4, y));
        p_.drawLine(QPointF(rect.left() + 4, y), QPointF(rect.left() + 4, y + 5));
        p_.drawLine(QPointF(rect.right() - 4, y), QPointF(rect.right() - 4, y + 5));
        p_.restore();
        DrawText(p_, rect.adjusted(0, 0, 0, -8), "F1 – F4", SkinFont(9, true), color);
    }

    void PaintIndicators() {
        // Indicators are lit in the over picture, which the program uses for their on state.
        const bool lit = picture_ == MainPicture::Over;
        const std::pair<const char*, const char*> locks[] = {
            {"LOCK_NUM", "1"}, {"LOCK_CAPS", "A"}, {"LOCK_SCROLL", "S"}};
        for (const auto& [key, letter] : locks)
            PaintLed(At(key), letter, lit);
        PaintLed(At("LOCK_AB"), "G", lit);
    }

    // Letter box and lamp are placed around the centre of the rectangle: the box spans -17 to -3
    // across, the lamp 5 to 13, both centred in height.
    void PaintLed(const QRectF& rect, const char* letter, bool lit) {
        const QRectF box(rect.center().x() - 17, rect.center().y() - 7, 14, 14);
        StrokeRounded(p_, box, 3, lit ? palette::kText : palette::kTextFaint, 1.2);
        DrawText(p_, box, letter, SkinFont(9, true), lit ? palette::kText : palette::kTextFaint);
        const QRectF led(rect.center().x() + 5, rect.center().y() - 4, 8, 8);
        // The translucent halo reaches 3 units beyond the lamp on every side and has to be painted
        // before it, or it would tint the lamp itself.
        if (lit) {
            p_.save();
            p_.setPen(Qt::NoPen);
            p_.setBrush(QColor(255, 138, 31, 70));
            p_.drawEllipse(led.adjusted(-3, -3, 3, 3));
            p_.restore();
        }
        p_.save();
        p_.setPen(Qt::NoPen);
        p_.setBrush(lit ? palette::kAccent : QColor(44, 48, 57));
        p_.drawEllipse(led);
        p_.restore();
    }

    // The four segments show levels 1 to 4. The buttons after them get a bare face without glyph
    // or caption, and the version text looks the same in every state.
    void PaintBottomBar() {
        PaintSegments({"FUNC_REPORT1", "FUNC_REPORT2", "FUNC_REPORT3", "FUNC_REPORT4"}, 1);
        for (const char* key : {"FUNC_DEFAULT", "CONTROL2_APPLY", "CONTROL_OK", "CONTROL_CANCEL"}) {
            ButtonFace(p_, At(key), look_);
        }
        DrawText(p_, At("TOLVIR_VER"), art_.version, SkinFont(11), palette::kTextFaint);
    }

    QPainter& p_;
    const MainArt& art_;
    MainPicture picture_;
    Look look_;
    int scale_;
};

}  // namespace

QImage RenderMainWindow(const MainArt& art, MainPicture picture, int scale) {
    QImage image = NewWindowImage(art.parts.width, art.parts.height, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    MainPainter(painter, art, picture, scale).Paint();
    return image;
}

// The canvas has the case colour, the one PaintSurfaces gives the keyboard frame, so a tile copied
// onto the case shows no edge.
QImage RenderArrowTiles(int scale) {
    const ArrowTiles tiles = MainArrowTiles();
    QImage image = Canvas(tiles.width, tiles.height, scale, palette::kCase);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::pair<Rect, bool> pictures[] = {{tiles.upLeft, true},
                                              {tiles.downLeft, false},
                                              {tiles.upRight, true},
                                              {tiles.downRight, false}};
    // Up and down triangles are mirror images. In a tile 20 units high, the up tip is at 4 and its
    // base at 15; the down base is at 5 and its tip at 16. Only the up tiles use the accent.
    for (const auto& [tile, up] : pictures) {
        const QRectF r = ToQ(tile);
        QPolygonF triangle;
        if (up) {
            triangle << QPointF(r.center().x(), r.top() + 4)
                     << QPointF(r.right() - 3, r.bottom() - 5)
                     << QPointF(r.left() + 3, r.bottom() - 5);
        } else {
            triangle << QPointF(r.left() + 3, r.top() + 5) << QPointF(r.right() - 3, r.top() + 5)
                     << QPointF(r.center().x(), r.bottom() - 4);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(up ? palette::kAccent : palette::kTextDim);
        painter.drawPolygon(triangle);
    }
    return image;
}

}  // namespace tarnix::skingen
