#include "art/dialog_art.h"

#include <QFontMetricsF>
#include <QPainter>
#include <functional>
#include <utility>

#include "art/fonts.h"
#include "art/glyphs.h"
#include "art/palette.h"
#include "art/window_frame.h"

namespace tarnix::skingen {
namespace {

constexpr int kDialogTitle = 48;

struct LabelledButton {
    const char* key;
    Glyph glyph;
    const char* label;
};

void PaintTitle(QPainter& p, Glyph glyph, const QString& title) {
    const QRectF badge(18, 11, 26, 26);
    FillRounded(p, badge, 7, palette::kAccent);
    DrawGlyph(p, glyph, badge.adjusted(4, 4, -4, -4), palette::kWindow, 2);
    DrawText(p, QRectF(54, 0, 400, kDialogTitle), title, SkinFont(15, true), palette::kText,
             Qt::AlignLeft | Qt::AlignVCenter);
}

void PaintWell(QPainter& p, const QRectF& rect) {
    FillRounded(p, rect.adjusted(-4, -4, 4, 4), 8, palette::kPlate);
    StrokeRounded(p, rect.adjusted(-4, -4, 4, 4), 8, palette::kHairline);
}

// A button whose picture carries its meaning: a glyph and a word.
void PaintLabelledButton(QPainter& p, const QRectF& rect, Look look, Glyph glyph,
                         const char* label) {
    ButtonFace(p, rect, look);
    const QFont font = SkinFont(12, true);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(label);
    const qreal left = rect.center().x() - (18 + 6 + textWidth) / 2;
    DrawGlyph(p, glyph, QRectF(left, rect.center().y() - 9, 18, 18), GlyphColor(look));
    const QColor text = look == Look::Down   ? palette::kAccent
                        : look == Look::Over ? palette::kText
                                             : QColor(200, 205, 214);
    DrawText(p, QRectF(left + 24, rect.top(), textWidth + 2, rect.height()), label, font, text,
             Qt::AlignLeft | Qt::AlignVCenter);
}

QImage Render(int width, int height, const std::function<void(QPainter&)>& paint) {
    QImage image = NewWindowImage(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintWindowFrame(p, width, height, kDialogTitle);
    paint(p);
    return image;
}

}  // namespace

QImage RenderProfileDialog(const WindowLayout& layout, Look look) {
    // The dialog's disabled buttons show the pressed picture, and its Apply button is disabled
    // most of the time, so the pressed look is a quiet sunken one that reads as both.
    if (look == Look::Down) look = Look::Disabled;
    return Render(layout.Width(), layout.Height(), [&](QPainter& p) {
        PaintTitle(p, Glyph::Layers, "Profiles");
        PaintWell(p, ToQ(layout.At("PROGRAM_LIST")));
        const LabelledButton buttons[] = {
            {"FUNC_ADD", Glyph::Plus, "Add"},        {"FUNC_LOAD", Glyph::Folder, "Load"},
            {"FUNC_DELETE", Glyph::Trash, "Delete"}, {"CONTROL2_APPLY", Glyph::Download, "Apply"},
            {"CONTROL_OK", Glyph::Check, "OK"},      {"CONTROL_CANCEL", Glyph::Cross, "Cancel"}};
        for (const LabelledButton& button : buttons) {
            PaintLabelledButton(p, ToQ(layout.At(button.key)), look, button.glyph, button.label);
        }
    });
}

QImage RenderUpdateDialog(const WindowLayout& layout, Look look) {
    return Render(layout.Width(), layout.Height(), [&](QPainter& p) {
        PaintTitle(p, Glyph::Chip, "Firmware update");
        PaintWell(p, ToQ(layout.At("CONTROL_UPCombox")).adjusted(2, 2, -2, -2));
        const LabelledButton buttons[] = {{"CONTROL_OPENButton", Glyph::Folder, "Open"},
                                          {"CONTROL_BACKUPButton", Glyph::Save, "Back up"},
                                          {"CONTROL_UPButton", Glyph::Download, "Update"},
                                          {"CONTROL_CUPButton", Glyph::Cross, "Cancel"}};
        for (const LabelledButton& button : buttons) {
            PaintLabelledButton(p, ToQ(layout.At(button.key)), look, button.glyph, button.label);
        }
    });
}

}  // namespace tarnix::skingen
