/*
 * Recognises Wayland by the start of Qt's platform name, so "wayland-egl" counts and "xcb" does
 * not.
 */
#include "ui/skin/window_system.h"

#include <QGuiApplication>

namespace tarnix {

bool IsWaylandPlatform(QStringView platformName) {
    return platformName.startsWith(u"wayland");
}

bool OnWayland() {
    return IsWaylandPlatform(QGuiApplication::platformName());
}

}  // namespace tarnix
