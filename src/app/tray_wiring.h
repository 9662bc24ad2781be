// The main window's notification-area icon: a menu of Open, About and Exit labelled in the
// user's language when it opens, a double click that brings up the profile menu, the chosen
// commands handed to the window, a tooltip that follows the language, and a picture that
// follows the keyboard's state as the device threads report it.
#pragma once

#include <QIcon>
#include <functional>
#include <string>

#include "platform/tray_icon_selector.h"
#include "ui/text/language.h"
#include "ui/tray/tray_icon.h"

namespace tarnix {

class TrayWiring {
  public:
    // `skinFolder` holds the icon pictures; `onCommand` receives the commands chosen on the icon.
    TrayWiring(const Language& language, std::string skinFolder,
               std::function<void(int)> onCommand);

    // Sets up the menu and shows the icon with the keyboard absent.
    void Create();
    // The tooltip and the menu in the language of `languageIndex`; the menu takes the current
    // language again each time it opens.
    void SetTexts(int languageIndex);
    void Delete();

    // Where the keyboard's state chooses the picture; it may be called from any thread.
    TrayIconSelector& State() { return state_; }
    CTrayIcon& Icon() { return icon_; }

  private:
    QIcon Picture(int iconId) const;
    void LabelMenu(QMenu& menu, int languageIndex) const;

    const Language& language_;
    const std::string skinFolder_;
    std::function<void(int)> onCommand_;
    CTrayIcon icon_;
    TrayIconSelector state_;
};

}  // namespace tarnix
