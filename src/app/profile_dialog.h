// The profile manager: a list of profile archives with one checked row, the profile to make
// active; Add makes a fresh archive, Load adds an existing one, Delete removes a row, Apply
// records the rows in the settings store, activates the checked profile and reloads the
// keyboard's configuration.
#pragma once

#include <QTreeWidget>
#include <functional>

#include "app/dialog_services.h"
#include "app/file_choice.h"
#include "platform/settings_store.h"
#include "ui/skin/skinned_dialog.h"

namespace tarnix {

class CTarnix_DlgProfile : public CSkinnedDialog {
    Q_OBJECT

  public:
    static constexpr int kList = 1007;
    static constexpr int kLoad = 1008;
    static constexpr int kAdd = 1010;
    static constexpr int kDelete = 1011;
    static constexpr int kApply = 1012;

    // The rows are recorded in `settings`; `files` chooses archives to add and load;
    // `settleChanges` runs before Apply reloads the keyboard's configuration, so that changes
    // not yet applied are written or discarded with the user's word, not lost unasked; false
    // (the user cancelled) stops the Apply.
    CTarnix_DlgProfile(const DialogServices& services, SettingsStore& settings, FileChoice files,
                       std::function<bool()> settleChanges);

    void HandleCommand(int command) override;
    bool IsOpen() const { return openCount_ > 0; }
    bool ApplyEnabled() const;
    // Checks row `profile` (clearing the others) and disables Apply, as a switch elsewhere does.
    void ShowActiveProfile(int profile);

    QTreeWidget& List() { return *list_; }

  private:
    void PlaceControls() override;
    // The list's column headings; also set at each opening.
    void SetOwnTexts(int languageIndex) override;
    // Fills the list anew with Apply disabled.
    void OnOpen() override;
    void FillList();
    void AddRow(const QString& path, bool checked);
    // The row's name in the current language; `profile` is its row.
    void NameRow(QTreeWidgetItem& item, int profile);
    void FitNames();
    void OnItemChanged(QTreeWidgetItem* item);
    void Add();
    void Load();
    void Delete();
    // False when the user cancelled the question about unapplied changes.
    bool Apply();
    void SetApplyEnabled(bool enabled);
    void done(int result) override;

    KeyboardSession& session_;
    SettingsStore& settings_;
    FileChoice files_;
    std::function<bool()> settleChanges_;
    QTreeWidget* list_ = nullptr;
    bool checking_ = false;
    int openCount_ = 0;
};

}  // namespace tarnix
