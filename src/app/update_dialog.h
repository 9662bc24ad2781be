// The firmware update dialog: choose an updater program, switch the keyboard into its boot
// loader and start the updater; or back up the configuration first. Before the keyboard leaves
// for its boot loader, the working configuration is also saved beside the working archive, so
// that a failed update never costs the key maps and macros.
#pragma once

#include <QComboBox>
#include <QLabel>

#include "app/file_choice.h"
#include "ui/skin/base_dialog.h"
#include "ui/skin/skin_buttons.h"

namespace tarnix {

class CTarnixDlg;

class CTarnix_DlgUpdate : public CBaseDialog {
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
    CTarnix_DlgUpdate(CTarnixDlg& owner, FileChoice updaters, FileChoice archives);

    int Run();
    // Places the dialog at its first opening; the texts are taken anew at each opening.
    bool OnInitDialog();
    // The button names in the language of `languageIndex`.
    void SetTexts(int languageIndex);
    void HandleCommand(int command);
    const QString& ChosenPath() const { return chosenPath_; }
    CPngButton* Button(int id) const { return buttons_.Find(id); }

  private:
    bool PlaceControls();
    void Open();
    void Update();
    void Backup();
    // Shows the message under the text key `key` in the current language.
    void Say(const char* key);

    CTarnixDlg& owner_;
    FileChoice updaters_;
    FileChoice archives_;
    QString chosenPath_;
    SkinButtons buttons_;
    QPixmap normal_, over_;  // decoded at the first opening
    QComboBox* pathBox_ = nullptr;
    QLabel* label_ = nullptr;
    bool initialised_ = false;
};

}  // namespace tarnix
