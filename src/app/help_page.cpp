#include "app/help_page.h"

#include <QDesktopServices>
#include <QUrl>

namespace tarnix {

void OpenHelpPage(const AppPaths& paths) {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(paths.helpFolder + "index.html")));
}

}  // namespace tarnix
