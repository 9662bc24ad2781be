/*
 * Shows profile archives as rows with a check box, a name and a folder, and turns changes to them
 * into stored settings and a profile switch. OnOpen fills the rows anew; adding, loading, deleting
 * or checking a row enables Apply. Apply then records the rows and hands the checked one to the
 * session. Each row keeps its full path as item data, because the name it shows depends on the
 * language. While a row is built, checking_ keeps the list's own change signals from counting as
 * edits.
 */
#include "app/profile_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <algorithm>

#include "model/archive_file.h"
#include "ui/skin/skin_placement.h"

namespace tarnix {

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kPathRole = Qt::UserRole;
constexpr int kNameColumnWidth = 120;

// Every button uses the down picture when disabled; none shows a selected look. The pictures
// carry no words: the heading and the button names are the language's.
const SkinnedDialogDescription kSkin = {
    .surfaceSets = {{"Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg",
                     "Profile_down.jpg", "Profile_normal.jpg"}},
    .buttons = {{kOk, "CONTROL_OK", "PROFILE_OK"},
                {kCancel, "CONTROL_CANCEL", "PROFILE_CANCLE"},
                {CTarnix_DlgProfile::kAdd, "FUNC_ADD", "PROFILE_BUTTON_ADD"},
                {CTarnix_DlgProfile::kLoad, "FUNC_LOAD", "PROFILE_BUTTON_LOAD"},
                {CTarnix_DlgProfile::kDelete, "FUNC_DELETE", "PROFILE_BUTTON_DELETE"},
                {CTarnix_DlgProfile::kApply, "CONTROL2_APPLY", "PROFILE_APPLY"}},
    .buttonsDrawNames = true,
    .headingLayoutKey = "CONTROL_HEADING",
    .headingTextKey = "PROFILE_TITLE",
};

}  // namespace

// Makes no list yet: list_ stays null until PlaceControls, so SetOwnTexts and ShowActiveProfile
// test it. An empty `settleChanges` lets Apply go ahead without a question.
CTarnix_DlgProfile::CTarnix_DlgProfile(const DialogServices& services, SettingsStore& settings,
                                       FileChoice files, std::function<bool()> settleChanges)
    : CSkinnedDialog(131, services.parent, services.paths.profileLayoutFile,
                     services.paths.skinFolder, services.language, kSkin),
      session_(services.session),
      settings_(settings),
      files_(std::move(files)),
      settleChanges_(std::move(settleChanges)) {}

void CTarnix_DlgProfile::PlaceControls() {
    list_ = new QTreeWidget(this);
    PlaceControl(*list_, Layout(), "BUTTONINFO", "PROGRAM_LIST");
    list_->setColumnCount(3);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, kNameColumnWidth);
    list_->setColumnWidth(2, 230);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The signal comes for code's changes to an item as well as the user's, hence the checking_
    // guard.
    connect(list_, &QTreeWidget::itemChanged, this, &CTarnix_DlgProfile::OnItemChanged);
}

void CTarnix_DlgProfile::OnOpen() {
    ++openCount_;
    FillList();
    SetApplyEnabled(false);
}

// The headings follow `languageIndex`, but NameRow reads the current language, so the language
// must be switched before this runs.
void CTarnix_DlgProfile::SetOwnTexts(int languageIndex) {
    if (list_ == nullptr) return;
    auto text = [&](const char* key) {
        return QString::fromStdString(Texts().GetLangText(key, languageIndex));
    };
    list_->setHeaderLabels(
        {text("PROFILE_LIST_ACTIVE"), text("PROFILE_LIST_NAME"), text("PROFILE_LIST_PATH")});
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        NameRow(*list_->topLevelItem(row), row);
    FitNames();
}

// The first three rows stand for profiles 0 to 2 of the one working archive, so row and profile
// number agree: with profile 1 active the second row is checked. An active profile outside that
// range leaves all three unchecked.
void CTarnix_DlgProfile::FillList() {
    list_->clear();
    const QString archive =
        QString::fromStdString(WorkingArchivePath(session_.Files().DataFolder()));
    const int active = session_.Device().activeProfile;
    for (int profile = 0; profile <= 2; ++profile)
        AddRow(archive, profile == active);
    FitNames();
}

void CTarnix_DlgProfile::FitNames() {
    // At least its first width; wider where a name needs it, so that rows that differ only at
    // their end are told apart.
    list_->resizeColumnToContents(1);
    // Read after the resize, so it is the fitted width: 90 is raised to 120, 200 stays.
    list_->setColumnWidth(1, std::max(list_->columnWidth(1), kNameColumnWidth));
}

void CTarnix_DlgProfile::AddRow(const QString& path, bool checked) {
    const QFileInfo file(path);
    // Once the item is in the list, each setter below emits itemChanged; unguarded, filling the
    // list would enable Apply.
    checking_ = true;
    // Counted before the item is appended, so it is the new row's own index.
    const int profile = list_->topLevelItemCount();
    auto* item = new QTreeWidgetItem(list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, kPathRole, path);
    NameRow(*item, profile);
    // Ends in a separator because Apply appends the file name straight to this text.
    item->setText(2, QDir::toNativeSeparators(file.absolutePath()) + QDir::separator());
    checking_ = false;
}

void CTarnix_DlgProfile::NameRow(QTreeWidgetItem& item, int profile) {
    const std::string path = item.data(0, kPathRole).toString().toStdString();
    item.setText(1, QString::fromStdString(
                        ArchiveDisplayName(Texts(), path, session_.Files().DataFolder(), profile)));
}

// Unchecking the checked row is allowed, so there may be no checked row at all; Apply then passes
// -1.
void CTarnix_DlgProfile::OnItemChanged(QTreeWidgetItem* item) {
    if (checking_) return;
    checking_ = true;
    // One checked row at most, as radio buttons.
    if (item->checkState(0) == Qt::Checked) {
        for (int row = 0; row < list_->topLevelItemCount(); ++row) {
            QTreeWidgetItem* other = list_->topLevelItem(row);
            if (other != item) other->setCheckState(0, Qt::Unchecked);
        }
    }
    checking_ = false;
    SetApplyEnabled(true);
}

void CTarnix_DlgProfile::HandleCommand(int command) {
    switch (command) {
        case kAdd:
            Add();
            break;
        case kLoad:
            Load();
            break;
        case kDelete:
            Delete();
            break;
        case kApply:
            static_cast<void>(Apply());
            break;
        case kOk:
            // A cancelled question keeps the dialog open with its rows.
            if (Apply()) done(kOk);
            break;
        case kCancel:
            done(kCancel);
            break;
        default:
            break;
    }
}

void CTarnix_DlgProfile::Add() {
    session_.Files().EnsureDataFolder();
    const QString initial = QString::fromStdString(session_.Files().DataFolder() +
                                                   Texts().Text("PROFILE_NEW") + ".fwc");
    const QString path = files_.save(this, initial);
    // A cancelled choice or an archive that could not be made adds no row and leaves Apply as it
    // was.
    if (path.isEmpty() || !MakeFreshArchive(path.toStdString())) return;
    AddRow(path, false);
    FitNames();
    SetApplyEnabled(true);
}

// Takes only the path; the file is not read here, and choosing it twice gives two rows.
void CTarnix_DlgProfile::Load() {
    session_.Files().EnsureDataFolder();
    const QString path = files_.open(this, QString::fromStdString(session_.Files().DataFolder()));
    if (path.isEmpty()) return;
    AddRow(path, false);
    FitNames();
    SetApplyEnabled(true);
}

// Removes the row but leaves the archive on disk. If it was the checked row, none is checked
// afterwards.
void CTarnix_DlgProfile::Delete() {
    QTreeWidgetItem* selected = list_->currentItem();
    if (selected == nullptr) return;
    const int row = list_->indexOfTopLevelItem(selected);
    // takeTopLevelItem hands the item over to the caller, who must delete it.
    delete list_->takeTopLevelItem(row);
    const int count = list_->topLevelItemCount();
    // Selects the row that moved up, or the new last one: deleting row 3 of rows 0 to 3 gives
    // min(3, 2) = 2.
    if (count > 0) list_->setCurrentItem(list_->topLevelItem(std::min(row, count - 1)));
    SetApplyEnabled(true);
}

// True means that the rows were recorded and the session was asked to switch; whether the keyboard
// took it is not looked at here.
bool CTarnix_DlgProfile::Apply() {
    // Changes not yet applied are settled before the keyboard's configuration is read over
    // them; a cancelled question leaves the rows and Apply as they are.
    if (settleChanges_ && !settleChanges_()) return false;
    int checkedRow = -1;
    const int rows = list_->topLevelItemCount();
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        // Entries count from 1 (row 0 is PROFILE01) because PROFILE00 holds the number of rows.
        const QString name = QString::asprintf("PROFILE%02d", row + 1);
        // The file's own name, whatever the row shows for it.
        const QFileInfo file(item->data(0, kPathRole).toString());
        // completeBaseName cuts at the last dot only, so "Game.v2.fwc" keeps "Game.v2" and gets
        // its ending back.
        settings_.WriteString(kProfileStoreKey, name.toStdString(),
                              (item->text(2) + file.completeBaseName() + ".fwc").toStdString());
        if (checkedRow < 0 && item->checkState(0) == Qt::Checked) checkedRow = row;
    }
    // Entries of a longer earlier list are not cleared here, so this count marks where the current
    // list ends.
    settings_.WriteString(kProfileStoreKey, "PROFILE00", std::to_string(rows));
    SetApplyEnabled(false);
    // The load replaces the configuration and clears what is pending; the window then follows
    // the profile the keyboard runs.
    session_.ActivateAndReload(checkedRow);
    return true;
}

// The main window takes an enabled Apply as changes to settle before it switches profiles.
bool CTarnix_DlgProfile::ApplyEnabled() const {
    const CPngButton* apply = Button(kApply);
    return apply != nullptr && apply->isEnabled();
}

void CTarnix_DlgProfile::SetApplyEnabled(bool enabled) {
    if (CPngButton* apply = Button(kApply)) apply->setEnabled(enabled);
}

void CTarnix_DlgProfile::ShowActiveProfile(int profile) {
    if (list_ != nullptr && profile >= 0 && profile < list_->topLevelItemCount()) {
        list_->topLevelItem(profile)->setCheckState(0, Qt::Checked);
    }
    // Must come last: checking the row runs OnItemChanged, which enables Apply. A profile without
    // a row changes no check but still disables it.
    SetApplyEnabled(false);
}

void CTarnix_DlgProfile::done(int result) {
    // Otherwise rows dropped by Cancel would still count as waiting changes in the main window.
    SetApplyEnabled(false);
    if (openCount_ > 0) --openCount_;
    CSkinnedDialog::done(result);
}

}  // namespace tarnix
