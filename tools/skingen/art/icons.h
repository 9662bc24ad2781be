// The program's icons: the three notification-area states and the application icon.
#pragma once

#include <QImage>
#include <string>

namespace tarnix::skingen {

// 64 × 64 with transparency: 128 keyboard absent, 141 present, 142 busy.
QImage TrayIcon(int iconId);

// The application icon as SVG text.
std::string ApplicationIconSvg();

}  // namespace tarnix::skingen
