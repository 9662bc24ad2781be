// The look of everything the skin does not draw (message boxes, file dialogs, lists, edit fields,
// check boxes, menus): Qt's Fusion style in the skin's dark colours with its orange accent, and
// one style sheet for the lists, headings, scroll bars and edit fields.
#pragma once

class QApplication;

namespace tarnix {

void ApplyDarkTheme(QApplication& app);

}  // namespace tarnix
