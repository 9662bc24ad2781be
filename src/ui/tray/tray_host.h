// Whether the desktop shows notification-area icons now.
#pragma once

namespace tarnix {

// A StatusNotifierItem tray (the tray of Wayland desktops, of KDE, of GNOME with the AppIndicator
// extension) is asked for on the session bus at each call. Qt's own check is made only once such
// a tray is there, or on X11, where it also finds the XEmbed trays: Qt decides at its first
// check whether the D-Bus tray exists and keeps that answer for the whole run, so a check made
// before the desktop's panel has started would keep the icon hidden for good.
bool TrayHostAvailable();

// Whether a StatusNotifierItem watcher serves on the session bus (false without a session bus).
bool StatusNotifierWatcherThere();

}  // namespace tarnix
