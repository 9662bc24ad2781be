// Placing a window's controls from its layout file (section BUTTONINFO and, for pictures,
// BUTTONINFO2), each by its layout key.
#pragma once

#include <QWidget>
#include <string_view>

#include "platform/ini_file.h"
#include "ui/skin/png_button.h"

namespace tarnix {

// Moves and sizes a skin button to its rectangle, hands it the five surfaces with the
// rectangle's corner as source position, and disables it when the skin hides it (1,1).
void PlaceSkinButton(CPngButton& button, const CIniFile& layout, std::string_view section,
                     std::string_view key, const SurfaceSet& surfaces);

// Moves and sizes any control to its rectangle.
void PlaceControl(QWidget& control, const CIniFile& layout, std::string_view section,
                  std::string_view key);

// Moves any control to its rectangle's corner, keeping its size.
void PlaceControlAt(QWidget& control, const CIniFile& layout, std::string_view section,
                    std::string_view key);

}  // namespace tarnix
