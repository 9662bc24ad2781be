// What the window system lets the program do. On Wayland the compositor keeps its own
// shortcuts from the program (there is no keyboard grab), and it places the program's windows:
// a window cannot choose where on the screen it shows.
#pragma once

#include <QStringView>

namespace tarnix {

// Whether Qt's platform `platformName` ("wayland", "wayland-egl", …) is a Wayland one.
bool IsWaylandPlatform(QStringView platformName);

// Whether the program's windows are on a Wayland compositor.
bool OnWayland();

}  // namespace tarnix
