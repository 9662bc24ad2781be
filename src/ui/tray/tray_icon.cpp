/*
 * Shows an icon with a menu and passes the command of a chosen item or a double click to one
 * handler. Create asks for the icon; while no host answers, a timer repeats the same attempt until
 * one does or Delete withdraws the request. Picture and tip are kept apart from Qt's icon, which
 * takes them when it is made and follows each later change.
 */
#include "ui/tray/tray_icon.h"

namespace tarnix {

CTrayIcon::CTrayIcon(QObject* parent, std::function<bool()> hostAvailable)
    : QObject(parent), hostAvailable_(std::move(hostAvailable)) {
    connect(&menu_, &QMenu::aboutToShow, this, &CTrayIcon::PrepareMenu);
    hostPoll_.setInterval(kHostPollMs);
    connect(&hostPoll_, &QTimer::timeout, this, &CTrayIcon::ShowWhenHostThere);
}

CTrayIcon::~CTrayIcon() {
    Delete();
}

void CTrayIcon::SetMenuCommands(const std::vector<int>& commands) {
    menu_.clear();
    for (int command : commands) {
        QAction* action = menu_.addAction(QString::number(command));
        action->setData(command);
        // The handler is looked up when the item is chosen, so it may be set after the menu.
        connect(action, &QAction::triggered, this, [this, command] {
            if (handler_) handler_(command);
        });
    }
}

bool CTrayIcon::Create(const QString& tip, const QIcon& icon) {
    SetIcon(icon);
    SetTip(tip);
    wanted_ = true;
    if (ShowWhenHostThere()) return true;
    hostPoll_.start();
    return false;
}

bool CTrayIcon::ShowWhenHostThere() {
    if (!wanted_ || !hostAvailable_()) return false;
    hostPoll_.stop();
    // Made once and kept: Delete only hides it, so a later Create shows the same object again.
    if (!tray_) MakeTrayIcon();
    tray_->show();
    created_ = true;
    return true;
}

void CTrayIcon::MakeTrayIcon() {
    tray_ = std::make_unique<QSystemTrayIcon>(icon_);
    tray_->setToolTip(tip_);
    // Qt's icon takes no ownership of the menu; menu_ is declared before tray_ and so outlives it.
    tray_->setContextMenu(&menu_);
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::DoubleClick) DoubleClicked();
            });
}

void CTrayIcon::SetIcon(const QIcon& icon) {
    // Kept while the icon waits for a host, so that it shows the current state when it appears.
    icon_ = icon;
    if (tray_) tray_->setIcon(icon);
}

void CTrayIcon::SetTip(const QString& tip) {
    tip_ = tip.left(kMaxTipChars);
    if (tray_) tray_->setToolTip(tip_);
}

bool CTrayIcon::Notify(const QString& title, const QString& text) {
    if (!created_ || !Visible() || !QSystemTrayIcon::supportsMessages()) return false;
    tray_->showMessage(title, text, icon_, kNotificationMs);
    return true;
}

void CTrayIcon::Delete() {
    // Cleared before the test of created_, so that an icon still waiting for a host does not
    // appear afterwards.
    wanted_ = false;
    hostPoll_.stop();
    if (!created_) return;
    tray_->hide();
    created_ = false;
}

int CTrayIcon::DoubleClickCommand() const {
    if (defaultCommand_ != 0) return defaultCommand_;
    const QList<QAction*> actions = menu_.actions();
    return actions.isEmpty() ? 0 : actions.front()->data().toInt();
}

void CTrayIcon::DoubleClicked() {
    const int command = DoubleClickCommand();
    // 0 means no command, as with an empty menu and no default set.
    if (command != 0 && handler_) handler_(command);
}

void CTrayIcon::PrepareMenu() {
    // The double click's command shows in bold; when it is no item of the menu, the first is.
    const QList<QAction*> actions = menu_.actions();
    QAction* bold = actions.isEmpty() ? nullptr : actions.front();
    for (QAction* action : actions) {
        if (action->data().toInt() == DoubleClickCommand()) bold = action;
    }
    menu_.setDefaultAction(bold);
    if (prepare_) prepare_(menu_);
}

}  // namespace tarnix
