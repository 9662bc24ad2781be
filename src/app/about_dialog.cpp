/*
 * Builds the About window once in the constructor and fills in its texts through SetTexts, which
 * can be called again to switch the language in place. The link and the F1 key both end in the
 * openHelp_ callback, which may be empty. The Language object is held by reference and must
 * outlive the dialog.
 */
#include "app/about_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/text/help_pages.h"

namespace tarnix {

CAboutDlg::CAboutDlg(const Language& language, std::string helpFolder, const QIcon& icon,
                     std::function<void()> openHelp, QWidget* parent)
    : QDialog(parent),
      language_(language),
      helpFolder_(std::move(helpFolder)),
      openHelp_(std::move(openHelp)),
      about_(new QLabel(this)),
      copyright_(new QLabel(this)),
      link_(new QLabel(this)),
      ok_(new QPushButton(this)) {
    // The dialog deletes itself when closed, by OK as well, so it must be created with new and its
    // pointer not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(20, 20, 20, 16);
    columns->setSpacing(16);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(64, 64));
    columns->addWidget(picture, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout;
    layout->setSpacing(10);
    columns->addLayout(layout);
    auto* version =
        new QLabel(QStringLiteral("<b>Tarnix</b> %1").arg(QStringLiteral(TARNIX_VERSION)), this);
    about_->setWordWrap(true);
    // The help opens as F1 opens it, which tells the user where the page lies when the desktop
    // cannot show it.
    connect(link_, &QLabel::linkActivated, this, [this] {
        if (openHelp_) openHelp_();
    });
    for (QWidget* widget : std::initializer_list<QWidget*>{version, about_, copyright_, link_})
        layout->addWidget(widget);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, because SetTexts writes to the labels and the button created above.
    SetTexts(language.GetLanguageIndex());
}

void CAboutDlg::SetTexts(int languageIndex) {
    auto text = [&](const char* key) {
        return QString::fromStdString(language_.GetLangText(key, languageIndex));
    };
    setWindowTitle(text("LANG_ABOUT_TITLE"));
    about_->setText(text("GUANYU_JIESHAO"));
    copyright_->setText(text("GUANYU_BANQUAN"));
    ok_->setText(text("LANG_ABOUT_OK"));
    const QString page = QString::fromStdString(HelpPagePath(helpFolder_, languageIndex));
    // Path and caption are escaped because the label reads them as rich text: an & in a folder
    // name becomes &amp;amp; and can't break the tag.
    link_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(QUrl::fromLocalFile(page).toString().toHtmlEscaped(),
                            text("ABOUT_HELP_LINK").toHtmlEscaped()));
    link_->setToolTip(page);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (openHelp_) openHelp_();
        event->accept();
        return;
    }
    // Other keys keep the usual dialog behaviour, such as Escape closing the window.
    QDialog::keyPressEvent(event);
}

}  // namespace tarnix
