// The program's icon in the notification area: a picture, a tooltip (127 characters at most), a
// menu relabelled just before it shows, and a default command for a double click. Chosen
// commands go to the owner's command handler. Without a notification area the icon is simply
// not created and every operation does nothing.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <vector>

namespace tarnix {

class CTrayIcon : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMaxTipChars = 127;

    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    // The menu's items by command, in order; their texts come from the preparation callback.
    void SetMenuCommands(const std::vector<int>& commands);
    // 0: a double click gives the first item's command.
    void SetDefaultCommand(int command) { defaultCommand_ = command; }
    void SetMenuPreparation(std::function<void(QMenu&)> prepare) { prepare_ = std::move(prepare); }
    void SetCommandHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

    // Shows the icon; false when the desktop has no notification area.
    bool Create(const QString& tip, const QIcon& icon);
    void SetIcon(const QIcon& icon);
    void SetTip(const QString& tip);
    void Delete();
    bool Created() const { return created_; }

    QMenu& Menu() { return menu_; }
    // What a double click does; public so that tests can click without a desktop.
    void DoubleClicked();
    // Prepares the menu as a right click does before showing it.
    void PrepareMenu();

  private:
    int DoubleClickCommand() const;

    QSystemTrayIcon tray_;
    QMenu menu_;
    bool created_ = false;
    int defaultCommand_ = 0;
    std::function<void(QMenu&)> prepare_;
    std::function<void(int)> handler_;
};

}  // namespace tarnix
