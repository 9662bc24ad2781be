// The lighting view's controls and the report-rate buttons of the main window: made and placed
// with the window, labelled in the user's language, and hidden until the lighting page shows
// them. The page reaches each control by id, typed. Beside them the panel has a few texts of
// its own: the letters of the colour component fields, the sliders' values, a line of help that
// says what the panel is for and a hint for clicks on keys that do nothing.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QWidget>
#include <map>

#include "ui/skin/main_controls.h"
#include "ui/skin/skin_buttons.h"
#include "widgets/colour_button.h"
#include "widgets/picture_slider.h"
#include "widgets/skin_picture.h"
#include "widgets/window_part.h"

namespace tarnix {

class LightingPanel final : public QObject, public WindowPart {
    Q_OBJECT

  public:
    // The controls are made on `window` when the panel is placed.
    explicit LightingPanel(QWidget& window);

    void Place(const CIniFile& layout, const MainSurfaces& surfaces) override;
    // The labels' texts from the "LIGHT" section.
    void SetTexts(const Language& language, int languageIndex) override;
    // The report-rate buttons' clicks.
    bool OfferCommand(int command) override;
    // The mode list takes the focus, so that no control of the keyboard's is left holding it.
    void KeyboardLost() override;

    // A control of the lighting view or a report-rate button, by id; null for another id.
    QWidget* Control(int id) const;
    template <typename Widget>
    Widget* As(int id) const {
        return qobject_cast<Widget*>(Control(id));
    }
    CPngButton* ReportRateButton(int level) const;
    QComboBox& ModeList() const { return *As<QComboBox>(control::kModeList); }
    QComboBox& LayoutList() const { return *As<QComboBox>(kLayoutList); }
    // Moves a control to the place a layout key gives it, keeping its size.
    void PlaceAt(int id, const char* layoutKey);

    // The colour component fields (1208-1210) and their letters, shown or hidden together.
    void ShowColourFields(bool shown);
    // The letter before a colour component field, by the field's id; null for another id.
    QLabel* FieldLetter(int fieldId) const;
    // The value a slider (1178 or 1179) stands at, shown at the end of its label; null for
    // another id.
    QLabel* SliderValue(int sliderId) const;
    // Where the mode list stands while the view is off: what the panel is for.
    QLabel& HelpLine() const { return *helpLine_; }
    // Under the mode list: why a click on a key did nothing. Its text is the page's to set.
    QLabel& KeyHint() const { return *keyHint_; }

    static constexpr int kLayoutList = 1198;
    static constexpr int kColourFields[] = {1208, 1209, 1210};

  signals:
    // A report-rate button was clicked: level 0-3.
    void ReportRateChosen(int level);

  private:
    QWidget* Make(const LightingControl& control);
    void PlaceFieldLetters();
    void PlaceSliderValues();
    void PlaceNotes();

    QWidget& window_;
    CIniFile layout_;
    // The report-rate buttons; their clicks are offered to the panel as commands.
    SkinButtons buttons_{[this](int id) { static_cast<void>(OfferCommand(id)); }};
    std::map<int, QWidget*> controls_;
    std::map<int, QLabel*> fieldLetters_;  // by field id
    std::map<int, QLabel*> sliderValues_;  // by slider id
    QLabel* helpLine_ = nullptr;
    QLabel* keyHint_ = nullptr;
};

}  // namespace tarnix
