#include "app/file_choice.h"

#include <QFileDialog>

namespace tarnix {

namespace {

QString ArchiveFilter() {
    return QStringLiteral("(*.fwc) (*.fwc);;(*.*) (*)");
}

// Save and open dialogs for files of `filter` whose names end in `suffix`.
FileChoice FileDialogs(const QString& filter, const QString& suffix) {
    return {
        [filter, suffix](QWidget* parent, const QString& initial) {
            QFileDialog dialog(parent, QString(), initial, filter);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(suffix);
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
        [filter, suffix](QWidget* parent, const QString& initial) {
            QFileDialog dialog(parent, QString(), initial, filter);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setDefaultSuffix(suffix);
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
    };
}

}  // namespace

FileChoice FileChoice::ArchiveDialogs() {
    return FileDialogs(ArchiveFilter(), QStringLiteral("fwc"));
}

FileChoice FileChoice::MacroDialogs() {
    return FileDialogs(QStringLiteral("(*.txt) (*.txt);;(*.*) (*)"), QStringLiteral("txt"));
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
