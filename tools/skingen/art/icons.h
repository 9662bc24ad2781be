// The program's icons: the three notification-area states and the application icon.
#pragma once

#include <QImage>
#include <string>

namespace tarnix::skingen {

// 64 × 64 with transparency: 128 keyboard absent, 141 present, 142 busy.
QImage TrayIcon(int iconId);

// The application icon as SVG text.
std::string ApplicationIconSvg();

// The application icon drawn from its SVG at size × size with transparency, for the desktop's
// icon theme folders that want fixed-size pictures; a null image if the SVG cannot be drawn.
QImage ApplicationIcon(int size);

// The fixed sizes the desktop's icon theme (hicolor) looks for.
inline constexpr int kApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace tarnix::skingen
