// The About box: what the program is, its version, and a link to the installed help page of the
// user's language. One window at a time, created on demand; a second request while it is open
// does nothing. The link and F1 open the program's help, as in the main window.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>

#include "ui/text/language.h"

namespace tarnix {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    // `helpFolder` holds the help pages; `openHelp` opens the page of the current language.
    CAboutDlg(const Language& language, std::string helpFolder, const QIcon& icon,
              std::function<void()> openHelp, QWidget* parent);
    void SetTexts(int languageIndex);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const Language& language_;
    std::string helpFolder_;
    std::function<void()> openHelp_;
    QLabel* about_;
    QLabel* copyright_;
    QLabel* link_;
    QPushButton* ok_;
};

}  // namespace tarnix
