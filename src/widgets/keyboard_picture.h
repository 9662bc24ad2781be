// The keyboard picture of the main window: the 106 key buttons, the nine G-key buttons (G6 to G9
// never take clicks), Fn, the alternative top row D1 to D6 and the decorations around them (the
// G-key bank indicator, the top-row switch with its bracket and arrow pictures). Each key and
// G-key button shows whether its key has an assignment: the assigned look and the assignment as
// its tooltip. A click asks for the key's assignment, by control id and record index, or, while
// the picture is in paint mode, asks to paint the key. While the lighting view is on, the keys
// show lighting colours (per-key colours, the preview) as outlines in place of their pictures.
// Keys that take no clicks (G6-G9, F1-F4 while D1-D6 stand in their place) show darkened.
// For the keyboard, the picture's keys are one stop of the Tab order (the key last walked to);
// the arrow keys walk from key to key. Every button has an accessible name: a key's is its
// description (the key and its assignment), the others' come from the language texts.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <span>
#include <unordered_map>
#include <vector>

#include "lighting/lighting_preview.h"
#include "model/key_assignment.h"
#include "model/key_button_view.h"
#include "ui/skin/skin_buttons.h"
#include "widgets/window_part.h"

namespace tarnix {

class ConfigStore;
class SettingsStore;
class TextLookup;

class KeyboardPicture final : public QObject, public WindowPart, public AssignmentView {
    Q_OBJECT

  public:
    enum class Mode {
        Assign,  // a click on a key or G-key asks for its assignment
        Paint,   // a click on a key, Fn or D1-D6 paints it; G-keys still ask for their assignment
    };

    // The buttons are made on `window` when the picture is placed. The top-row variant is kept
    // in `settings` ("PROFILES"/"Flip" of the profile store).
    KeyboardPicture(QWidget& window, SettingsStore& settings);

    // Also loads the arrow pictures ("Arrow.jpg" beside the layout file) and applies the
    // stored top-row variant.
    void Place(const CIniFile& layout, const MainSurfaces& surfaces) override;
    // The tooltips and accessible names of the keys are the assignments' descriptions, given
    // with ShowAssignment; the other buttons are named here.
    void SetTexts(const Language& language, int languageIndex) override;
    // Takes the clicks of its own buttons, of the flip buttons and, once it is known, of the
    // macro button; a disabled button's click is taken and dropped.
    bool OfferCommand(int command) override;

    // The window's macro button (1007): a click on it asks for G9's assignment, macro-only.
    void SetMacroButton(CPngButton* button) { macroButton_ = button; }

    void ShowAssignment(int controlId, const ButtonDescription& description) override;
    // Every G-key button and key button shows its record in `profile`'s layer: the assigned
    // look and the description as tooltip. Takes ConfigLock.
    void RedrawAssignments(ConfigStore& store, const TextLookup& texts, int profile);
    // Only the tooltips and names of the keys, as RedrawAssignments gives them, so that they follow
    // a change of language whatever the keys' looks show. Takes ConfigLock.
    void RenameKeys(ConfigStore& store, const TextLookup& texts, int profile);
    // Each G-key button shows as assigned exactly when its record in `layer` is not the default.
    void RefreshGKeyLooks(std::span<const KeyAssignment, kLayerRecordCount> layer);

    // A button that asked for its assignment keeps the hovered look until this gives it back
    // its normal looks (when the assignment dialog closes).
    void RestoreLooks(int controlId);

    // Lighting looks, on the key buttons, the G-key buttons and Fn only (other ids are ignored).
    // A key's lighting colour: its outline on in `colour`.
    void ShowKeyColour(int controlId, Rgb colour);
    // One frame of the lighting preview: outlines as the frame says, or every outline and
    // selected look off for a mode without a picture; per-key colours stay as they are.
    void ShowPreviewFrame(const PreviewFrame& frame);
    // Every outline and selected look off. RedrawAssignments brings the selected looks back.
    void LightingColoursOff();

    // The stored top-row variant: 0 shows F1-F4, anything else D1-D6.
    int TopRowVariant() const;
    // Enables the top row of the stored variant and shows its arrows.
    void ApplyTopRowVariant();
    // Stores the other variant and applies it (the flip buttons 1130 and 1131).
    void FlipTopRow();

    void SetMode(Mode mode) { mode_ = mode; }
    Mode CurrentMode() const { return mode_; }

    // The picture's button of `id`, or null.
    CPngButton* Button(int id) const { return buttons_.Find(id); }
    // The keys walked with the arrow keys: the G-keys, the key buttons, Fn and D1-D6.
    std::vector<QWidget*> WalkedKeys() const;
    // The key that Tab stops at: the one last walked to while it takes clicks, else the first
    // that does in reading order.
    CPngButton* TabStop() const;

  signals:
    // A key or G-key button (or the macro button, as G9) asks for its assignment: the record
    // index is the key's place in a layer, 256 + slot for a G-key; macro-only for G9. The button
    // shows the hovered look until RestoreLooks.
    void KeyClicked(int controlId, int recordIndex, bool macroOnly);
    // In paint mode, a key button, Fn or D1-D6 is to be painted.
    void KeyPainted(int controlId);

  protected:
    // In paint mode a press paints its key at once and a drag with the button held paints
    // every key passed.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The tooltip and accessible name of a key: its description.
    void Describe(int controlId, const std::string& description);
    void PaintUnder(QPoint global);
    // An arrow key on a key button: the focus moves to the neighbouring key. False for any
    // other key.
    bool Walk(CPngButton& from, int key);
    // Only `stop` of the walked keys takes the focus by Tab.
    void MakeTabStop(CPngButton* stop);
    // Keeps a Tab stop among the keys that take clicks (after the top row changed).
    void RefreshTabStop();
    // The button of `id` among the picture's and the macro button.
    CPngButton* ClickedButton(int id) const;
    // The button of a key, a G-key or Fn, or null for any other id.
    CPngButton* LitButton(int id) const;
    void AskForAssignment(int controlId, int recordIndex);
    // Cuts the four arrow pictures (up and down, left and right) out of the arrow picture file,
    // so that the file's whole surface is not kept.
    void CutArrowPictures(const QString& skinFolder);
    void PlaceArrows(bool alternative);

    QWidget& window_;
    SettingsStore& settings_;
    SkinButtons buttons_{[this](int id) { static_cast<void>(OfferCommand(id)); }};
    CPngButton* macroButton_ = nullptr;
    // The buttons of the keys, G-keys and Fn by id, found once: the preview looks every key up
    // twenty times a second.
    std::unordered_map<int, CPngButton*> litButtons_;
    CIniFile layout_;
    const MainSurfaces* surfaces_ = nullptr;
    std::array<QPixmap, 4> arrowPictures_;  // see ArrowPictureIndex
    Mode mode_ = Mode::Assign;
    bool dragging_ = false;
    int lastDragged_ = 0;     // the key the drag painted last
    int paintedByPress_ = 0;  // its click, when it comes, paints nothing more
    CPngButton* tabStop_ = nullptr;
};

}  // namespace tarnix
