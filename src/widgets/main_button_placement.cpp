#include "widgets/main_button_placement.h"

#include "ui/skin/skin_placement.h"

namespace tarnix {

void PlaceMainButton(CPngButton& button, const CIniFile& layout, const MainControl& control,
                     const MainSurfaces& surfaces) {
    const QPixmap& n = surfaces.normal;
    const QPixmap& o = surfaces.over;
    const QPixmap& d = surfaces.down;
    const QPixmap& x = surfaces.disabled;
    switch (control.kind) {
        case ControlKind::SkinButton:
        case ControlKind::ApplyButton:
        case ControlKind::SwitchBracket: {
            // A selected profile button shows pressed; Apply and the flips use the disabled
            // picture.
            const QPixmap& selected = control.kind == ControlKind::SkinButton ? d : x;
            PlaceSkinButton(button, layout, "BUTTONINFO", control.layoutKey,
                            MakeSurfaceSet(n, o, d, x, selected));
            break;
        }
        case ControlKind::IndicatorButton:
            PlaceSkinButton(button, layout, "BUTTONINFO", control.layoutKey,
                            MakeSurfaceSet(n, n, n, n, o));
            button.setEnabled(false);
            break;
        case ControlKind::PlainControl:
            break;
    }
}

}  // namespace tarnix
