#include "app/tray_wiring.h"

#include <utility>
#include <vector>

#include "app/main_window_controls.h"
#include "ui/skin/skin_keys.h"

namespace tarnix {

namespace {

// The menu's commands and the text keys of their labels, in menu order.
constexpr std::pair<int, const char*> kMenu[] = {
    {command::kOpen, "MENU_11"}, {command::kAbout, "MENU_22"}, {command::kExit, "MENU_33"}};

constexpr const char* kTipKey = "KEYBOARD_TRAY_DESC";

}  // namespace

TrayWiring::TrayWiring(const Language& language, std::string skinFolder,
                       std::function<void(int)> onCommand)
    : language_(language),
      skinFolder_(std::move(skinFolder)),
      onCommand_(std::move(onCommand)),
      state_([this](int iconId) {
          // The device threads report here; the icon changes on its own thread.
          QMetaObject::invokeMethod(&icon_, [this, iconId] { icon_.SetIcon(Picture(iconId)); });
      }) {}

void TrayWiring::Create() {
    std::vector<int> commands;
    for (const auto& [command, key] : kMenu)
        commands.push_back(command);
    icon_.SetMenuCommands(commands);
    // A double click brings up the profile menu.
    icon_.SetDefaultCommand(control::kProfileMenu);
    icon_.SetCommandHandler([this](int command) { onCommand_(command); });
    icon_.SetMenuPreparation(
        [this](QMenu& menu) { LabelMenu(menu, language_.GetLanguageIndex()); });
    // Labelled before it is shown too: a StatusNotifierItem tray reads the menu's texts over
    // D-Bus, and not every tray asks the program to prepare the menu first.
    LabelMenu(icon_.Menu(), language_.GetLanguageIndex());
    icon_.Create(QString::fromStdString(language_.Text(kTipKey)), Picture(kIconAbsent));
    state_.SetTrayIconState(false, kIconAbsent);
}

void TrayWiring::SetTexts(int languageIndex) {
    icon_.SetTip(QString::fromStdString(language_.GetLangText(kTipKey, languageIndex)));
    LabelMenu(icon_.Menu(), languageIndex);
}

void TrayWiring::Delete() {
    icon_.Delete();
}

QIcon TrayWiring::Picture(int iconId) const {
    return QIcon(QString::fromStdString(skinFolder_ + TrayIconFile(iconId)));
}

void TrayWiring::LabelMenu(QMenu& menu, int languageIndex) const {
    for (QAction* action : menu.actions()) {
        for (const auto& [command, key] : kMenu) {
            if (action->data().toInt() == command) {
                action->setText(QString::fromStdString(language_.GetLangText(key, languageIndex)));
            }
        }
    }
}

}  // namespace tarnix
