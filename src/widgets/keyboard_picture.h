// The keyboard picture of the main window: the 106 key buttons, the nine G-key buttons (G6 to G9
// never take clicks), Fn and the decorations around them (the G-key bank indicator and the
// top-row switch). Each key and G-key button shows whether its key has an assignment: the
// assigned look and the assignment as its tooltip. A click is reported by control id, as a key to
// assign or, while the picture is in paint mode, as a key to paint.
#pragma once

#include <QObject>
#include <QWidget>
#include <span>

#include "model/key_assignment.h"
#include "model/key_button_view.h"
#include "ui/skin/skin_buttons.h"
#include "widgets/window_part.h"

namespace tarnix {

class KeyboardPicture final : public QObject, public WindowPart, public AssignmentView {
    Q_OBJECT

  public:
    enum class Mode {
        Assign,  // a click on a key or G-key asks for its assignment
        Paint,   // a click on a key or Fn paints it; G-keys still ask for their assignment
    };

    // The buttons are made on `window` when the picture is placed.
    explicit KeyboardPicture(QWidget& window);

    void Place(const CIniFile& layout, const MainSurfaces& surfaces) override;
    // The tooltips are the assignments' descriptions, given with ShowAssignment.
    void SetTexts(const Language& language, int languageIndex) override;
    // Takes the clicks of its own buttons; a disabled button's click is taken and dropped.
    bool OfferCommand(int command) override;

    void ShowAssignment(int controlId, const ButtonDescription& description) override;
    // Each G-key button shows as assigned exactly when its record in `layer` is not the default.
    void RefreshGKeyLooks(std::span<const KeyAssignment, kLayerRecordCount> layer);

    void SetMode(Mode mode) { mode_ = mode; }
    Mode CurrentMode() const { return mode_; }

    // The picture's button of `id`, or null.
    CPngButton* Button(int id) const { return buttons_.Find(id); }

  signals:
    // A key or G-key button asks for its assignment.
    void KeyClicked(int controlId);
    // In paint mode, a key button or Fn is to be painted.
    void KeyPainted(int controlId);

  private:
    QWidget& window_;
    SkinButtons buttons_{[this](int id) { static_cast<void>(OfferCommand(id)); }};
    Mode mode_ = Mode::Assign;
};

}  // namespace tarnix
