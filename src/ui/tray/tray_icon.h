// The program's icon in the notification area: a picture, a tooltip (127 characters at most), a
// menu relabelled just before it shows, and a default command for a double click. Chosen
// commands go to the owner's command handler. Without a notification area (an autostart that
// runs before the desktop's panel) the icon waits: the host is looked for every second and the
// icon shows, with the picture and tip it was given meanwhile, as soon as one is there. Qt's
// icon is made only then: Qt chooses between a StatusNotifierItem on D-Bus and an X11 tray icon
// when the icon is made, and never looks again.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "ui/tray/tray_host.h"

namespace tarnix {

class CTrayIcon : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMaxTipChars = 127;
    static constexpr int kHostPollMs = 1000;
    static constexpr int kNotificationMs = 10000;

    // `hostAvailable` tells whether the desktop has a notification area now.
    explicit CTrayIcon(QObject* parent = nullptr,
                       std::function<bool()> hostAvailable = &TrayHostAvailable);
    ~CTrayIcon() override;

    // The menu's items by command, in order; their texts come from the preparation callback.
    void SetMenuCommands(const std::vector<int>& commands);
    // 0: a double click gives the first item's command.
    void SetDefaultCommand(int command) { defaultCommand_ = command; }
    void SetMenuPreparation(std::function<void(QMenu&)> prepare) { prepare_ = std::move(prepare); }
    void SetCommandHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

    // Shows the icon; false when the desktop has no notification area yet (it shows later).
    bool Create(const QString& tip, const QIcon& icon);
    void SetIcon(const QIcon& icon);
    void SetTip(const QString& tip);
    // A notification from the icon; false when there is no icon on show or its host shows no
    // notifications, so that the caller tells the user another way.
    bool Notify(const QString& title, const QString& text);
    void Delete();
    bool Created() const { return created_; }
    bool Visible() const { return tray_ && tray_->isVisible(); }
    // The picture shown, or to be shown once a host is there.
    QIcon ShownIcon() const { return icon_; }
    QString Tip() const { return tip_; }

    QMenu& Menu() { return menu_; }
    // What a double click does; public so that tests can click without a desktop.
    void DoubleClicked();
    // Prepares the menu as a right click does before showing it.
    void PrepareMenu();

  private:
    int DoubleClickCommand() const;
    bool ShowWhenHostThere();
    void MakeTrayIcon();

    std::function<bool()> hostAvailable_;
    QMenu menu_;
    QIcon icon_;
    QString tip_;
    std::unique_ptr<QSystemTrayIcon> tray_;  // made when a host is first there
    QTimer hostPoll_;
    bool wanted_ = false;  // created and not deleted since
    bool created_ = false;
    int defaultCommand_ = 0;
    std::function<void(QMenu&)> prepare_;
    std::function<void(int)> handler_;
};

}  // namespace tarnix
