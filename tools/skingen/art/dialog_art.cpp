#include "art/dialog_art.h"

#include <QPainter>
#include <functional>
#include <initializer_list>

#include "art/glyphs.h"
#include "art/palette.h"
#include "art/window_frame.h"

namespace tarnix::skingen {
namespace {

constexpr int kDialogTitle = 48;

// The badge of the title bar. The heading beside it is the program's, in the user's language.
void PaintTitleBadge(QPainter& p, Glyph glyph) {
    const QRectF badge(18, 11, 26, 26);
    FillRounded(p, badge, 7, palette::kAccent);
    DrawGlyph(p, glyph, badge.adjusted(4, 4, -4, -4), palette::kWindow, 2);
}

void PaintWell(QPainter& p, const QRectF& rect) {
    FillRounded(p, rect.adjusted(-4, -4, 4, 4), 8, palette::kPlate);
    StrokeRounded(p, rect.adjusted(-4, -4, 4, 4), 8, palette::kHairline);
}

// Buttons whose names the program draws over their faces, in the user's language: the faces
// are left plain so that a name of any length has the whole button.
void PaintButtonFaces(QPainter& p, const WindowLayout& layout, Look look,
                      std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        ButtonFace(p, ToQ(layout.At(key)), look);
}

QImage Render(int width, int height, int scale, const std::function<void(QPainter&)>& paint) {
    QImage image = NewWindowImage(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintWindowFrame(p, width, height, kDialogTitle);
    paint(p);
    return image;
}

}  // namespace

QImage RenderProfileDialog(const WindowLayout& layout, Look look, int scale) {
    // The dialog's disabled buttons show the pressed picture, and its Apply button is disabled
    // most of the time, so the pressed look is a quiet sunken one that reads as both.
    if (look == Look::Down) look = Look::Disabled;
    return Render(layout.Width(), layout.Height(), scale, [&](QPainter& p) {
        PaintTitleBadge(p, Glyph::Layers);
        PaintWell(p, ToQ(layout.At("PROGRAM_LIST")));
        PaintButtonFaces(p, layout, look,
                         {"FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE", "CONTROL2_APPLY", "CONTROL_OK",
                          "CONTROL_CANCEL"});
    });
}

QImage RenderUpdateDialog(const WindowLayout& layout, Look look, int scale) {
    return Render(layout.Width(), layout.Height(), scale, [&](QPainter& p) {
        PaintTitleBadge(p, Glyph::Chip);
        PaintWell(p, ToQ(layout.At("CONTROL_UPCombox")).adjusted(2, 2, -2, -2));
        PaintButtonFaces(p, layout, look,
                         {"CONTROL_OPENButton", "CONTROL_BACKUPButton", "CONTROL_UPButton",
                          "CONTROL_CUPButton"});
    });
}

}  // namespace tarnix::skingen
