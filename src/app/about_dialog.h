// The About box: what the program is, its version, and the program's web address as a link.
// One window at a time, created on demand; a second request while it is open does nothing.
// F1 opens the program's help, as in the main window.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "ui/text/language.h"

namespace tarnix {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    CAboutDlg(const Language& language, const QString& link, const QIcon& icon,
              std::function<void()> openHelp, QWidget* parent);
    void SetTexts(int languageIndex);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const Language& language_;
    std::function<void()> openHelp_;
    QLabel* about_;
    QLabel* copyright_;
    QLabel* link_;
    QPushButton* ok_;
};

}  // namespace tarnix
