/*
 * Reads a control's rectangle from the layout file by its key and applies all of it, or only its
 * corner, to the widget.
 */
#include "ui/skin/skin_placement.h"

#include "ui/skin/skin_rect.h"

namespace tarnix {

namespace {

QRect ToQRect(const SkinRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

}  // namespace

void PlaceSkinButton(CPngButton& button, const CIniFile& layout, std::string_view section,
                     std::string_view key, const SurfaceSet& surfaces) {
    const SkinRect rect = ReadSkinRect(layout, section, key);
    button.setGeometry(ToQRect(rect));
    // The corner is also the source position because the state pictures cover the whole window: a
    // button copies the part that lies under it.
    button.SetSurfaces(surfaces, QPoint(rect.left, rect.top));
    // A missing or malformed value reads as 1,1,1,1, so the button shrinks to one pixel and takes
    // no clicks.
    if (rect.IsHidden()) button.setEnabled(false);
}

void PlaceControl(QWidget& control, const CIniFile& layout, std::string_view section,
                  std::string_view key) {
    control.setGeometry(ToQRect(ReadSkinRect(layout, section, key)));
}

void PlaceControlAt(QWidget& control, const CIniFile& layout, std::string_view section,
                    std::string_view key) {
    const SkinRect rect = ReadSkinRect(layout, section, key);
    control.move(rect.left, rect.top);
    control.update();
}

}  // namespace tarnix
