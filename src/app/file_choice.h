// The file dialogs the windows open, behind one seam so that tests can answer them.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace tarnix {

struct FileChoice {
    // A file to write, starting at `initial`; empty when cancelled. Asks before overwriting.
    std::function<QString(QWidget* parent, const QString& initial)> save;
    // A file to read, starting at `initial`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& initial)> open;

    // Archive files (*.fwc) through the desktop's file dialogs, opening where the user keeps
    // files (the documents folder, then the folder used last) unless given a folder.
    static FileChoice ArchiveDialogs();
    // Updater programs (any executable file) through the desktop's file dialogs.
    static FileChoice UpdaterDialogs();
    // One macro as text (*.txt) through the desktop's file dialogs.
    static FileChoice MacroDialogs();
};

}  // namespace tarnix
