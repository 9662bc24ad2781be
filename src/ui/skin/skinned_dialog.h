// A skinned dialog described by a table: the state pictures it decodes at its first opening, the
// skin buttons it places from its layout file (each with its surfaces and the text key of its
// name) and the command each button sends. The dialogs of the program derive from it and keep
// only their own controls and commands.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "ui/skin/base_dialog.h"
#include "ui/skin/skin_buttons.h"
#include "ui/text/language.h"

namespace tarnix {

struct SkinnedDialogDescription {
    // The picture files of the five states of a skin button, in ButtonState order (normal, over,
    // down, disabled, selected). A set names the same file for several states where the skin
    // has fewer pictures.
    using SurfaceNames = std::array<const char*, 5>;

    struct Button {
        int id;
        const char* layoutKey;          // in "BUTTONINFO"
        const char* textKey = nullptr;  // its name, taken anew with every language; none: no text
        int surfaceSet = 0;             // index into surfaceSets
    };

    std::vector<SurfaceNames> surfaceSets;
    std::vector<Button> buttons;
    // True when the skin's pictures carry no words: each button draws its name over its face.
    bool buttonsDrawNames = false;
    // The heading the dialog writes in its title bar (layout key in "BUTTONINFO") and the text
    // key of its words, which also name the window; none: no heading.
    const char* headingLayoutKey = nullptr;
    const char* headingTextKey = nullptr;
};

class CSkinnedDialog : public CBaseDialog {
    Q_OBJECT

  public:
    CSkinnedDialog(int resourceId, QWidget* parent, std::string layoutPath, std::string skinFolder,
                   const Language& texts, SkinnedDialogDescription description);

    // Opens the dialog modally; returns how it closed (2, Cancel, when it could not open).
    int Run();
    // Applies the skin; at the first opening also decodes the state pictures and places the
    // buttons and the dialog's own controls. Then the texts of the current language are set and
    // the dialog prepares itself for this opening. False when a skin picture is missing (the
    // failure handler has run).
    bool OnInitDialog();
    // The button names and the dialog's own texts in the language of `languageIndex`.
    void SetTexts(int languageIndex);
    // A button's command, as a click on it sends it.
    virtual void HandleCommand(int command) = 0;
    // The skin button `id`, or null before the first opening or when the dialog has none.
    CPngButton* Button(int id) const { return buttons_.Find(id); }

  protected:
    // Once, at the first opening, after the buttons: the dialog's other controls.
    virtual void PlaceControls() {}
    // The dialog's texts beyond its button names; called before the first opening too.
    virtual void SetOwnTexts(int /*languageIndex*/) {}
    // At every opening, after the texts.
    virtual void OnOpen() {}

    const Language& Texts() const { return texts_; }
    // The surfaces of set `index` of the description; valid after the first opening.
    SurfaceSet Surfaces(int index) const;

  private:
    bool LoadSurfaces();
    void PlaceHeading();

    const Language& texts_;
    const SkinnedDialogDescription description_;
    std::map<std::string, QPixmap> surfaces_;  // by picture file, decoded at the first opening
    SkinButtons buttons_;
    QLabel* heading_ = nullptr;
    bool initialised_ = false;
};

}  // namespace tarnix
