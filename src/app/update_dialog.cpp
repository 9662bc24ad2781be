#include "app/update_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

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
// carry the buttons' plain faces; the heading and the button names are the language's.
const SkinnedDialogDescription kSkin = {
    .surfaceSets = {{"update_normal.jpg", "update_over.jpg", "update_normal.jpg",
                     "update_normal.jpg", "update_normal.jpg"}},
    .buttons = {{CTarnix_DlgUpdate::kUpdate, "CONTROL_UPButton", "UPDATE_BUTTON_UPDATE"},
                {CTarnix_DlgUpdate::kCancelUpdate, "CONTROL_CUPButton", "UPDATE_BUTTON_CANCEL"},
                {CTarnix_DlgUpdate::kOpen, "CONTROL_OPENButton", "UPDATE_BUTTON_OPEN"},
                {CTarnix_DlgUpdate::kBackup, "CONTROL_BACKUPButton", "UPDATE_BUTTON_BACKUP"}},
    .buttonsDrawNames = true,
    .headingLayoutKey = "CONTROL_HEADING",
    .headingTextKey = "UPDATE_TITLE",
};

}  // namespace

std::string CTarnix_DlgUpdate::AutomaticBackupPath(const std::string& dataFolder) {
    return WorkingArchivePath(dataFolder) + ".before-update.fwc";
}

CTarnix_DlgUpdate::CTarnix_DlgUpdate(const DialogServices& services, UserPrompt& prompt,
                                     FileChoice updaters, FileChoice archives)
    : CSkinnedDialog(149, services.parent, services.paths.updateLayoutFile,
                     services.paths.skinFolder, services.language, kSkin),
      paths_(services.paths),
      session_(services.session),
      prompt_(prompt),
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
    const QString folder = QString::fromStdString(paths_.packageFolder);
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
    const bool backedUp = session_.Backup(AutomaticBackupPath(session_.Files().DataFolder()));
    // The update may leave the keyboard empty: without the backup it goes on only when the user
    // says so.
    if (!backedUp &&
        prompt_.ShowMessage(Texts().Text("UPDATE_BACKUP_FAILED_PROMPT"), PromptButtons::YesNo,
                            {.defaultNo = true}) != PromptAnswer::Yes) {
        return;
    }
    const QString program = chosenPath_;
    session_.EnterBootMode([this, program](bool entered) {
        if (entered) {
            StartUpdater(program);
        } else {
            Say(kNoBootMode);
        }
    });
}

void CTarnix_DlgUpdate::StartUpdater(const QString& program) {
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
    Say(session_.Backup(path.toStdString()) ? kBackupWritten : kBackupFailed);
}

void CTarnix_DlgUpdate::Say(const char* key) {
    prompt_.ShowMessage(Texts().Text(key), PromptButtons::Ok);
}

}  // namespace tarnix
