// The profile manager: a list of profile archives with one checked row, the profile to make
// active; Add makes a fresh archive, Load adds an existing one, Delete removes a row, Apply
// records the rows in the settings store, activates the checked profile and reloads the
// keyboard's configuration.
#pragma once

#include <QTreeWidget>

#include "app/file_choice.h"
#include "ui/skin/base_dialog.h"
#include "ui/skin/skin_buttons.h"

namespace tarnix {

class CTarnixDlg;

class CTarnix_DlgProfile : public CBaseDialog {
    Q_OBJECT

  public:
    static constexpr int kList = 1007;
    static constexpr int kLoad = 1008;
    static constexpr int kAdd = 1010;
    static constexpr int kDelete = 1011;
    static constexpr int kApply = 1012;

    CTarnix_DlgProfile(CTarnixDlg& owner, FileChoice files);

    // Opens the dialog modally; returns when it closes.
    int Run();
    // Initialises the dialog and fills its list, as opening does, without waiting for it.
    bool OnInitDialog();
    void HandleCommand(int command);
    bool IsOpen() const { return openCount_ > 0; }
    bool ApplyEnabled() const;
    // Checks row `profile` (clearing the others) and disables Apply, as a switch elsewhere does.
    void ShowActiveProfile(int profile);
    // The list's column headings in the language of `languageIndex`; also done at each opening.
    void SetTexts(int languageIndex);

    QTreeWidget& List() { return *list_; }
    CPngButton* Button(int id) const { return buttons_.Find(id); }

  private:
    void FillList();
    void AddRow(const QString& path, bool checked);
    void OnItemChanged(QTreeWidgetItem* item);
    void Add();
    void Load();
    void Delete();
    void Apply();
    void SetApplyEnabled(bool enabled);
    void done(int result) override;

    CTarnixDlg& owner_;
    FileChoice files_;
    QTreeWidget* list_ = nullptr;
    SkinButtons buttons_;
    QPixmap normal_, over_, down_;  // decoded at the first opening
    bool initialised_ = false;
    bool checking_ = false;
    int openCount_ = 0;
};

}  // namespace tarnix
