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

// The buttons and the text keys of their names.
constexpr std::pair<int, const char*> kButtonNames[] = {
    {CTarnix_DlgUpdate::kUpdate, "UPDATE_BUTTON_UPDATE"},
    {CTarnix_DlgUpdate::kCancelUpdate, "UPDATE_BUTTON_CANCEL"},
    {CTarnix_DlgUpdate::kOpen, "UPDATE_BUTTON_OPEN"},
    {CTarnix_DlgUpdate::kBackup, "UPDATE_BUTTON_BACKUP"}};

}  // namespace

std::string CTarnix_DlgUpdate::AutomaticBackupPath(const std::string& dataFolder) {
    return WorkingArchivePath(dataFolder) + ".before-update.fwc";
}

CTarnix_DlgUpdate::CTarnix_DlgUpdate(CTarnixDlg& owner, FileChoice updaters, FileChoice archives)
    : CBaseDialog(149, &owner, owner.Paths().updateLayoutFile, owner.Paths().skinFolder),
      owner_(owner),
      updaters_(std::move(updaters)),
      archives_(std::move(archives)),
      buttons_([this](int id) { HandleCommand(id); }) {}

int CTarnix_DlgUpdate::Run() {
    if (!OnInitDialog()) return 2;
    return exec();
}

bool CTarnix_DlgUpdate::OnInitDialog() {
    if (!InitSkin()) return false;
    if (!initialised_ && !PlaceControls()) return false;
    SetTexts(owner_.Texts().GetLanguageIndex());
    return true;
}

bool CTarnix_DlgUpdate::PlaceControls() {
    if (!LoadRequiredSurface("update_normal.jpg", normal_) ||
        !LoadRequiredSurface("update_over.jpg", over_)) {
        return false;
    }
    const SurfaceSet set = MakeSurfaceSet(normal_, over_, normal_, normal_, normal_);
    static constexpr std::pair<int, const char*> kButtons[] = {{kUpdate, "CONTROL_UPButton"},
                                                               {kCancelUpdate, "CONTROL_CUPButton"},
                                                               {kOpen, "CONTROL_OPENButton"},
                                                               {kBackup, "CONTROL_BACKUPButton"}};
    for (const auto& [id, key] : kButtons)
        PlaceSkinButton(*buttons_.Add(*this, id), Layout(), "BUTTONINFO", key, set);
    label_ = new QLabel(this);
    PlaceControl(*label_, Layout(), "BUTTONINFO", "CONTROL_UPStatic");
    label_->setContentsMargins(8, 0, 8, 0);
    pathBox_ = new QComboBox(this);
    pathBox_->setEditable(true);
    PlaceControl(*pathBox_, Layout(), "BUTTONINFO", "CONTROL_UPCombox");
    pathBox_->hide();
    initialised_ = true;
    return true;
}

void CTarnix_DlgUpdate::SetTexts(int languageIndex) {
    // The skin's pictures carry the buttons' faces; the text names the button for
    // accessibility tools.
    for (const auto& [id, key] : kButtonNames) {
        if (CPngButton* button = Button(id)) {
            button->setText(QString::fromStdString(owner_.Texts().GetLangText(key, languageIndex)));
        }
    }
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
