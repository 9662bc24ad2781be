#include "app/update_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <mutex>

#include "app/tarnix_dlg.h"
#include "model/archive_file.h"
#include "ui/skin/skin_placement.h"

namespace tarnix {

namespace {

// The text keys of the dialog's messages.
constexpr const char* kChooseUpdater = "UPDATE_CHOOSE_FILE";
constexpr const char* kNoBootMode = "UPDATE_NO_BOOT_MODE";
constexpr const char* kCannotStart = "UPDATE_CANNOT_START";
constexpr const char* kBackupWritten = "UPDATE_BACKUP_WRITTEN";
constexpr const char* kBackupFailed = "UPDATE_BACKUP_FAILED";

// The skin has no pressed or disabled pictures: those states look normal. The skin's pictures
// carry the buttons' faces; the text names each button for accessibility tools.
const SkinnedDialogDescription kSkin = {
    .surfaceSets = {{"update_normal.jpg", "update_over.jpg", "update_normal.jpg",
                     "update_normal.jpg", "update_normal.jpg"}},
    .buttons = {{CTarnix_DlgUpdate::kUpdate, "CONTROL_UPButton", "UPDATE_BUTTON_UPDATE"},
                {CTarnix_DlgUpdate::kCancelUpdate, "CONTROL_CUPButton", "UPDATE_BUTTON_CANCEL"},
                {CTarnix_DlgUpdate::kOpen, "CONTROL_OPENButton", "UPDATE_BUTTON_OPEN"},
                {CTarnix_DlgUpdate::kBackup, "CONTROL_BACKUPButton", "UPDATE_BUTTON_BACKUP"}},
};

}  // namespace

std::string CTarnix_DlgUpdate::AutomaticBackupPath(const std::string& dataFolder) {
    return WorkingArchivePath(dataFolder) + ".before-update.fwc";
}

CTarnix_DlgUpdate::CTarnix_DlgUpdate(CTarnixDlg& owner, FileChoice updaters, FileChoice archives)
    : CSkinnedDialog(149, &owner, owner.Paths().updateLayoutFile, owner.Paths().skinFolder,
                     owner.Texts(), kSkin),
      owner_(owner),
      updaters_(std::move(updaters)),
      archives_(std::move(archives)) {}

void CTarnix_DlgUpdate::PlaceControls() {
    label_ = new QLabel(this);
    PlaceControl(*label_, Layout(), "BUTTONINFO", "CONTROL_UPStatic");
    label_->setContentsMargins(8, 0, 8, 0);
    pathBox_ = new QComboBox(this);
    pathBox_->setEditable(true);
    PlaceControl(*pathBox_, Layout(), "BUTTONINFO", "CONTROL_UPCombox");
    pathBox_->hide();
}

void CTarnix_DlgUpdate::HandleCommand(int command) {
    switch (command) {
        case kOpen:
            Open();
            break;
        case kUpdate:
            Update();
            break;
        case kCancelUpdate:
            chosenPath_.clear();
            done(2);
            break;
        case kBackup:
            Backup();
            break;
        default:
            break;
    }
}

void CTarnix_DlgUpdate::Open() {
    const QString folder = QString::fromStdString(owner_.Paths().packageFolder);
    const QString path = updaters_.open(this, folder);
    if (!path.isEmpty()) chosenPath_ = path;
    QDir::setCurrent(folder);
    if (pathBox_ != nullptr) pathBox_->setEditText(chosenPath_);
    // The path box stays hidden as the dialog defines it; the label shows the choice instead.
    if (label_ != nullptr) {
        label_->setText(
            label_->fontMetrics().elidedText(chosenPath_, Qt::ElideMiddle, label_->width() - 8));
    }
    repaint();
}

void CTarnix_DlgUpdate::Update() {
    if (chosenPath_.isEmpty() || !QFileInfo(chosenPath_).isFile()) {
        Say(kChooseUpdater);
        return;
    }
    bool backedUp = false;
    {
        std::lock_guard lock(owner_.Store().ConfigLock());
        backedUp =
            WriteArchive(AutomaticBackupPath(owner_.Files().DataFolder()), owner_.Store().Config());
    }
    // The update may leave the keyboard empty: without the backup it goes on only when the user
    // says so.
    if (!backedUp && owner_.Prompt().ShowMessage(owner_.Texts().Text("UPDATE_BACKUP_FAILED_PROMPT"),
                                                 PromptButtons::YesNo,
                                                 {.defaultNo = true}) != PromptAnswer::Yes) {
        return;
    }
    if (owner_.Link().DevEnterBootMode() != kDevOk) {
        Say(kNoBootMode);
        return;
    }
    const QString program = chosenPath_;
    chosenPath_.clear();
    if (QProcess::startDetached(program, {})) {
        done(2);
    } else {
        Say(kCannotStart);
    }
}

void CTarnix_DlgUpdate::Backup() {
    const QString path = archives_.save(this, QStringLiteral("*.fwc"));
    if (path.isEmpty()) return;
    bool written = false;
    {
        std::lock_guard lock(owner_.Store().ConfigLock());
        written = WriteArchive(path.toStdString(), owner_.Store().Config());
    }
    Say(written ? kBackupWritten : kBackupFailed);
}

void CTarnix_DlgUpdate::Say(const char* key) {
    owner_.Prompt().ShowMessage(owner_.Texts().Text(key), PromptButtons::Ok);
}

}  // namespace tarnix
