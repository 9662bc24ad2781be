// What the main window's dialogs are given: their parent, the program's files, the texts and the
// keyboard session; each dialog adds the few services of its own.
#pragma once

#include <QWidget>

#include "app/keyboard_session.h"
#include "platform/paths.h"
#include "ui/text/language.h"

namespace tarnix {

struct DialogServices {
    QWidget* parent;
    const AppPaths& paths;
    const Language& language;
    KeyboardSession& session;
};

}  // namespace tarnix
