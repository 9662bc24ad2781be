#include "app/file_choice.h"

#include <QFileDialog>

namespace tarnix {

namespace {

QString ArchiveFilter() {
    return QStringLiteral("(*.fwc) (*.fwc);;(*.*) (*)");
}

}  // namespace

FileChoice FileChoice::ArchiveDialogs() {
    return {
        [](QWidget* parent, const QString& initial) {
            QFileDialog dialog(parent, QString(), initial, ArchiveFilter());
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("fwc"));
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
        [](QWidget* parent, const QString& initial) {
            QFileDialog dialog(parent, QString(), initial, ArchiveFilter());
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setDefaultSuffix(QStringLiteral("fwc"));
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
    };
}

FileChoice FileChoice::UpdaterDialogs() {
    auto open = [](QWidget* parent, const QString& folder) {
        QFileDialog dialog(parent, QString(), folder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setFilter(QDir::Executable | QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    return {open, open};
}

}  // namespace tarnix
