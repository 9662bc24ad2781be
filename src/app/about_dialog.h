// The About box: what the program is, its version, and the program's web address as a link.
// One window at a time, created on demand; a second request while it is open does nothing.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/text/language.h"

namespace tarnix {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    CAboutDlg(const Language& language, const QString& link, const QIcon& icon, QWidget* parent);
    void SetTexts(int languageIndex);

  private:
    const Language& language_;
    QLabel* about_;
    QLabel* copyright_;
    QLabel* link_;
    QPushButton* ok_;
};

}  // namespace tarnix
