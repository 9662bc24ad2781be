// Places one of the main window's skin buttons from its row of the control tables: the kind of
// the row chooses the surfaces it draws from, and indicators are disabled.
#pragma once

#include "platform/ini_file.h"
#include "ui/skin/main_controls.h"
#include "ui/skin/png_button.h"
#include "widgets/window_part.h"

namespace tarnix {

// The surfaces a button row of `kind` draws from (not a plain control).
SurfaceSet MainButtonSurfaces(ControlKind kind, const MainSurfaces& surfaces);

// `control` is a button row (not a plain control).
void PlaceMainButton(CPngButton& button, const CIniFile& layout, const MainControl& control,
                     const MainSurfaces& surfaces);

}  // namespace tarnix
