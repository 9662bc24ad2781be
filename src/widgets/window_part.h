// One part of the main window: a group of controls that places itself from the window's layout,
// labels itself in the user's language, takes the commands that belong to it and follows the
// keyboard coming and going. The window walks its parts for each of these instead of handling
// every control itself.
#pragma once

#include "platform/ini_file.h"
#include "ui/text/language.h"
#include "widgets/main_surfaces.h"

namespace tarnix {

class WindowPart {
  public:
    virtual ~WindowPart() = default;

    // Creates the part's controls on the window and places them from the "BUTTONINFO" section of
    // `layout`; the skin buttons draw from `surfaces`, which must outlive them.
    virtual void Place(const CIniFile& layout, const MainSurfaces& surfaces) = 0;
    // Labels the controls in the language of `languageIndex`.
    virtual void SetTexts(const Language& language, int languageIndex) = 0;
    // A command of the window, offered to the part before the window handles it itself; true
    // when the part took it.
    virtual bool OfferCommand(int /*command*/) { return false; }
    virtual void KeyboardFound() {}
    virtual void KeyboardLost() {}
};

}  // namespace tarnix
