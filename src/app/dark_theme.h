// The look of everything the skin does not draw (message boxes, file dialogs, lists, menus):
// Qt's Fusion style in the skin's dark colours with its orange accent.
#pragma once

class QApplication;

namespace tarnix {

void ApplyDarkTheme(QApplication& app);

}  // namespace tarnix
