/*
 * Draws the whole key assignment dialog as one image, for one page set and one button look at a
 * time. RenderCompositeDialog makes the image and a painter, and CompositePainter then lays down
 * the window frame, the controls around the page, and the page itself. Positions come from the
 * layout by control name, so the art follows the layout when a control moves. The look applies to
 * the picture as a whole, except for controls that are deliberately held at Look::Normal.
 */
#include <QPainter>

#include "art/dialog_art.h"
#include "art/fonts.h"
#include "art/glyphs.h"
#include "art/palette.h"
#include "art/window_frame.h"
#include "layout/window_layouts.h"

namespace tarnix::skingen {
namespace {

constexpr int kTitleHeight = 52;

// Lives only for one Paint call: it keeps references to the painter and the layout, so both must
// outlive it.
class CompositePainter {
  public:
    CompositePainter(QPainter& painter, const WindowLayout& layout, CompositeSet set, Look look)
        : p_(painter), layout_(layout), set_(set), look_(look) {}

    // The order matters because later fills cover earlier ones: the window frame has to come
    // first, and the page panel is laid over whatever it overlaps.
    void Paint() {
        PaintWindowFrame(p_, layout_.Width(), layout_.Height(), kTitleHeight);
        PaintFrameButtons();
        PaintPage();
    }

  private:
    QRectF At(const char* key) const { return ToQ(layout_.At(key)); }
    bool MacroOnly() const { return set_ == CompositeSet::MacroOnly; }
    // In macro-only mode the key, media and function tabs, the title and Clear are disabled
    // and show the macro-only set's disabled picture.
    Look FrameLook() const {
        return MacroOnly() && look_ == Look::Disabled ? Look::Disabled : look_;
    }

    void PaintFrameButtons() {
        // The badge is inset by 2 and its glyph by 7, which leaves a margin of 5 between them. The
        // glyph tells the macro-only window from the other sets.
        const QRectF title = At("CONTROL_TITLE");
        FillRounded(p_, title.adjusted(2, 2, -2, -2), 8, palette::kAccent);
        DrawGlyph(p_, MacroOnly() ? Glyph::Macro : Glyph::Key, title.adjusted(7, 7, -7, -7),
                  palette::kWindow, 2);
        const QRectF osk = At("CONTROL_OSK");
        // This button has no disabled face of its own: in a disabled picture it is drawn as in the
        // normal one, and so are OK and Cancel below.
        FlatButtonFace(p_, osk, look_ == Look::Disabled ? Look::Normal : look_);
        DrawGlyph(p_, Glyph::Keyboard, osk.adjusted(8, 4, -8, -4),
                  GlyphColor(look_ == Look::Disabled ? Look::Normal : look_));
        for (const char* tab :
             {"CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION"}) {
            const bool macroTab = std::string(tab) == "CONTROL_MACRO";
            // In the macro-only set the macro tab stays at Look::Normal whatever look is being
            // rendered; the other three tabs follow the look.
            PaintTab(At(tab), macroTab && MacroOnly() ? Look::Normal : FrameLook());
        }
        const QRectF clear = At("CONTROL_CLEAR");
        ButtonFace(p_, clear, FrameLook());
        DrawGlyph(p_, Glyph::Eraser, clear.adjusted(11, 8, -11, -8), GlyphColor(FrameLook()));
        for (const char* key : {"CONTROL_OK", "CONTROL_CANCEL"}) {
            ButtonFace(p_, At(key), look_ == Look::Disabled ? Look::Normal : look_);
        }
    }

    // Tabs carry no glyph of their own here except in the disabled look, so the looks differ by
    // fill, edge and mark alone.
    void PaintTab(const QRectF& rect, Look look) {
        const QRectF face = rect.adjusted(2, 2, -2, -2);
        switch (look) {
            case Look::Normal:
                FillRounded(p_, face, 8, QColor(27, 30, 37));
                break;
            case Look::Over:
                FillRounded(p_, face, 8, palette::kButtonOver);
                StrokeRounded(p_, face, 8, palette::kAccent);
                break;
            case Look::Down:
                // The fill and edge are the same colours as the page panel's, which ties a pressed
                // tab to the page.
                FillRounded(p_, face, 8, palette::kPanel);
                StrokeRounded(p_, face, 8, palette::kPanelEdge);
                // An accent bar, 3 high and inset by 16 at either side: a tab 104 wide has a face
                // of 100 and a bar of 68.
                FillRounded(p_, QRectF(face.left() + 16, face.bottom() - 4, face.width() - 32, 3),
                            1.5, palette::kAccent);
                break;
            case Look::Disabled:
                FillRounded(p_, face, 8, QColor(22, 24, 30));
                DrawGlyph(p_, Glyph::Minus,
                          QRectF(face.center().x() - 8, face.center().y() - 8, 16, 16),
                          palette::kTextFaint);
                break;
        }
    }

    // The panel is filled before its contents, since it would otherwise cover them. The switch has
    // no default, so a new CompositeSet value needs its own case or its page stays an empty panel.
    void PaintPage() {
        const QRectF mask = At("CONTROL_MASK");
        FillRounded(p_, mask, 12, palette::kPanel);
        StrokeRounded(p_, mask, 12, palette::kPanelEdge);
        switch (set_) {
            case CompositeSet::Key:
                PaintKeyPage();
                break;
            case CompositeSet::Macro:
            case CompositeSet::MacroOnly:
                // Only the Macro set varies its page with the look; the macro-only page is drawn
                // in the normal look in each of its pictures.
                PaintMacroPage(set_ == CompositeSet::Macro ? look_ : Look::Normal);
                break;
            case CompositeSet::Media:
                PaintPicturePage("FUNC_MEDIA_SELECT", Glyph::Music);
                break;
            case CompositeSet::Function:
                PaintPicturePage("FUNC_FUNCTION_SELECT", Glyph::Bolt);
                break;
        }
    }

    void PaintKeyPage() {
        // The plate reaches 3 beyond the control on each side, so a rim stays visible around
        // whatever fills the control's own rectangle.
        const QRectF input = At("FUNC_KEY_INPUT");
        FillRounded(p_, input.adjusted(-3, -3, 3, 3), 9, palette::kPlate);
        StrokeRounded(p_, input.adjusted(-3, -3, 3, 3), 9, palette::kAccentDeep, 1.2);
        PaintIllustration(Glyph::Keyboard);
    }

    void PaintPicturePage(const char* list, Glyph glyph) {
        const QRectF rect = At(list);
        FillRounded(p_, rect.adjusted(-3, -3, 3, 3), 8, palette::kPlate);
        PaintIllustration(glyph);
    }

    // A large quiet glyph in the free right part of a page.
    void PaintIllustration(Glyph glyph) {
        const QRectF mask = At("CONTROL_MASK");
        // Placed from the panel's right edge: with that edge at 700 the circle spans 490 to 660,
        // leaving 40 free. Insetting by 36 then gives a glyph box of 98 by 98.
        const QRectF box(mask.right() - 210, mask.top() + 70, 170, 170);
        // The pen and brush set for the circle are undone by restore, so they don't carry over
        // into later drawing.
        p_.save();
        p_.setPen(Qt::NoPen);
        p_.setBrush(QColor(255, 138, 31, 14));
        p_.drawEllipse(box);
        p_.restore();
        DrawGlyph(p_, glyph, box.adjusted(36, 36, -36, -36), QColor(255, 138, 31, 120), 1.4);
    }

    // Takes the look as a parameter instead of reading look_, because the caller overrides it for
    // the macro-only set.
    void PaintMacroPage(Look look) {
        FillRounded(p_, At("FUNC_MACRO_LIST2").adjusted(-3, -3, 3, 3), 8, palette::kPlate);
        const std::pair<const char*, Glyph> icons[] = {{"FUNC_MACRO_ADD", Glyph::Plus},
                                                       {"FUNC_MACRO_DELETE", Glyph::Trash}};
        for (const auto& [key, glyph] : icons) {
            const QRectF rect = At(key);
            ButtonFace(p_, rect, look, 7);
            DrawGlyph(p_, glyph, rect.adjusted(7, 7, -7, -7), GlyphColor(look));
        }
        const QRectF record = At("FUNC_MACRO_RECORD");
        ButtonFace(p_, record, look, 10);
        // The record dot keeps its warning colour in the normal, over and pressed looks, and fades
        // only when disabled.
        const QColor dot = look == Look::Disabled ? palette::kTextFaint : palette::kDanger;
        // The dot sits at the left end, centred in height, and leaves the rest of the face plain.
        DrawGlyph(p_, Glyph::Record, QRectF(record.left() + 14, record.center().y() - 9, 18, 18),
                  dot);
        const std::pair<const char*, Glyph> steps[] = {
            {"FUNC_MACRO_UP_TOP", Glyph::ToTop},       {"FUNC_MACRO_UP", Glyph::Up},
            {"FUNC_MACRO_DOWN", Glyph::Down},          {"FUNC_MACRO_DOWN_BOTTOM", Glyph::ToBottom},
            {"FUNC_MACRO_DELETE2", Glyph::StepDelete}, {"FUNC_MACRO_CLEAR", Glyph::ClearAll}};
        for (const auto& [key, glyph] : steps) {
            const QRectF rect = At(key);
            ButtonFace(p_, rect, look, 7);
            // A fixed 14 by 14 glyph, 7 from the left edge, so its size doesn't depend on how wide
            // the button is.
            DrawGlyph(p_, glyph, QRectF(rect.left() + 7, rect.center().y() - 7, 14, 14),
                      GlyphColor(look), 1.6);
        }
    }

    QPainter& p_;
    const WindowLayout& layout_;
    CompositeSet set_;
    Look look_;
};

}  // namespace

// The scale goes only to NewWindowImage; the drawing code works in layout units throughout and
// never multiplies by it.
QImage RenderCompositeDialog(const WindowLayout& layout, CompositeSet set, Look look, int scale) {
    QImage image = NewWindowImage(layout.Width(), layout.Height(), scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    CompositePainter(painter, layout, set, look).Paint();
    return image;
}

}  // namespace tarnix::skingen
