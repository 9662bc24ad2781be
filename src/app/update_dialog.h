// The firmware update dialog: choose an updater program, switch the keyboard into its boot
// loader and start the updater; or back up the configuration first. Before the keyboard leaves
// for its boot loader, the working configuration is also saved beside the working archive, so
// that a failed update never costs the key maps and macros.
#pragma once

#include <QComboBox>
#include <QLabel>

#include "app/dialog_services.h"
#include "app/file_choice.h"
#include "ui/skin/skinned_dialog.h"

namespace tarnix {

class CTarnix_DlgUpdate : public CSkinnedDialog {
    Q_OBJECT

  public:
    static constexpr int kUpdate = 1147;
    static constexpr int kChosenPath = 1178;
    static constexpr int kLabel = 1179;
    static constexpr int kCancelUpdate = 1180;
    static constexpr int kOpen = 1181;
    static constexpr int kBackup = 1182;

    // The automatic backup's name beside the working archive.
    static std::string AutomaticBackupPath(const std::string& dataFolder);

    // `updaters` chooses the updater program (Open); `archives` the backup file.
    CTarnix_DlgUpdate(const DialogServices& services, UserPrompt& prompt, FileChoice updaters,
                      FileChoice archives);

    void HandleCommand(int command) override;
    const QString& ChosenPath() const { return chosenPath_; }

  private:
    // The path label and the (hidden) path box.
    void PlaceControls() override;
    void Open();
    void Update();
    // The keyboard is in its boot loader: `program` starts.
    void StartUpdater(const QString& program);
    void Backup();
    // Shows the message under the text key `key` in the current language.
    void Say(const char* key);

    const AppPaths& paths_;
    KeyboardSession& session_;
    UserPrompt& prompt_;
    FileChoice updaters_;
    FileChoice archives_;
    QString chosenPath_;
    QComboBox* pathBox_ = nullptr;
    QLabel* label_ = nullptr;
};

}  // namespace tarnix
