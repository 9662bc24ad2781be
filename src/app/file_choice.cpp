#include "app/file_choice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace tarnix {

namespace {

// Where a dialog opens: an initial path with a folder is taken as it is; a bare file name, or
// nothing, opens in the folder used last, at first the user's documents folder.
QString StartingPath(const QString& initial, const QString& lastFolder) {
    if (QFileInfo(initial).isAbsolute()) return initial;
    QString folder = lastFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return initial.isEmpty() ? folder : QDir(folder).filePath(initial);
}

// Save and open dialogs for the files that `filter` names (one filter: a second choice of
// every file would only invite a file the program cannot read), with names ending in `suffix`.
// They share the folder used last.
FileChoice FileDialogs(const QString& filter, const QString& suffix) {
    auto lastFolder = std::make_shared<QString>();
    const auto run = [filter, suffix, lastFolder](QWidget* parent, const QString& initial,
                                                  QFileDialog::AcceptMode mode) {
        QFileDialog dialog(parent, QString(), StartingPath(initial, *lastFolder), filter);
        dialog.setAcceptMode(mode);
        if (mode == QFileDialog::AcceptOpen) dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted) return QString();
        const QString chosen = dialog.selectedFiles().value(0);
        if (!chosen.isEmpty()) *lastFolder = QFileInfo(chosen).absolutePath();
        return chosen;
    };
    return {
        [run](QWidget* parent, const QString& initial) {
            return run(parent, initial, QFileDialog::AcceptSave);
        },
        [run](QWidget* parent, const QString& initial) {
            return run(parent, initial, QFileDialog::AcceptOpen);
        },
    };
}

}  // namespace

FileChoice FileChoice::ArchiveDialogs() {
    return FileDialogs(QStringLiteral("Tarnix (*.fwc)"), QStringLiteral("fwc"));
}

FileChoice FileChoice::MacroDialogs() {
    return FileDialogs(QStringLiteral("Text (*.txt)"), QStringLiteral("txt"));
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
