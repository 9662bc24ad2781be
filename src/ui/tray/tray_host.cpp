#include "ui/tray/tray_host.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace tarnix {

bool StatusNotifierWatcherThere() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (daemon == nullptr) return false;
    const QDBusReply<bool> there =
        daemon->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
    return there.isValid() && there.value();
}

bool TrayHostAvailable() {
    if (StatusNotifierWatcherThere()) return QSystemTrayIcon::isSystemTrayAvailable();
    // X11 trays embed the icon as a window; elsewhere there is no tray without a watcher.
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace tarnix
