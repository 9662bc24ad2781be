/*
 * Maps a button row's kind to the five pictures its button draws from and passes them to
 * PlaceSkinButton with the row's layout key. The fifth picture is the selected look, where the
 * kinds mainly differ.
 */
#include "widgets/main_button_placement.h"

#include "ui/skin/skin_placement.h"

namespace tarnix {

SurfaceSet MainButtonSurfaces(ControlKind kind, const MainSurfaces& surfaces) {
    const QPixmap& n = surfaces.normal;
    const QPixmap& o = surfaces.over;
    const QPixmap& d = surfaces.down;
    const QPixmap& x = surfaces.disabled;
    switch (kind) {
        case ControlKind::SkinButton:
            return MakeSurfaceSet(n, o, d, x, d);  // a selected profile button shows pressed
        case ControlKind::ApplyButton:
        case ControlKind::SwitchBracket:
            // Apply and the flips use the disabled picture as their selected look.
            return MakeSurfaceSet(n, o, d, x, x);
        case ControlKind::IndicatorButton:
            // Hover and press change nothing here; selecting the button is what swaps the picture.
            // The disabled slot holds the normal picture because PlaceMainButton disables
            // indicators.
            return MakeSurfaceSet(n, n, n, n, o);
        case ControlKind::PlainControl:
            break;
    }
    return {};
}

void PlaceMainButton(CPngButton& button, const CIniFile& layout, const MainControl& control,
                     const MainSurfaces& surfaces) {
    // Returns before the button is touched, so the empty set for plain controls is not used here.
    if (control.kind == ControlKind::PlainControl) return;
    PlaceSkinButton(button, layout, "BUTTONINFO", control.layoutKey,
                    MainButtonSurfaces(control.kind, surfaces));
    if (control.kind == ControlKind::IndicatorButton) button.setEnabled(false);
}

}  // namespace tarnix
