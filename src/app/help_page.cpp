/*
 * Turns the help folder and language index into a page path, which the desktop opens or a prompt
 * shows.
 */
#include "app/help_page.h"

#include <QDesktopServices>
#include <QUrl>

#include "ui/text/help_pages.h"
#include "ui/text/text_format.h"

namespace tarnix {

void OpenHelpPage(const AppPaths& paths, const Language& language, UserPrompt& prompt) {
    const std::string page = HelpPagePath(paths.helpFolder, language.GetLanguageIndex());
    // fromLocalFile keeps a '#' in a folder name from being parsed as a fragment.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)))) return;
    prompt.ShowMessage(FormatWithString(language.Text("HELP_CANNOT_OPEN"), page),
                       PromptButtons::Ok);
}

}  // namespace tarnix
