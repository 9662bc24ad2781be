#include "widgets/lighting_panel.h"

#include <QLabel>

#include "ui/skin/skin_placement.h"

namespace tarnix {
namespace {

constexpr int kReportRateButtons[] = {1147, 1168, 1169, 1170};

}  // namespace

LightingPanel::LightingPanel(QWidget& window) : window_(window) {}

QWidget* LightingPanel::Make(const LightingControl& control) {
    switch (control.widget) {
        case LightingWidget::Label:
            return new QLabel(&window_);  // its text comes with the language, see SetTexts
        case LightingWidget::List: {
            auto* list = new QComboBox(&window_);
            // The colour layouts are renamed by typing over the chosen one's name.
            list->setEditable(control.id == kLayoutList);
            list->setInsertPolicy(QComboBox::NoInsert);
            return list;
        }
        case LightingWidget::Slider:
            return new PictureSlider(&window_);
        case LightingWidget::Picture:
            return new SkinPicture(&window_);
        case LightingWidget::ColorButton:
            return new ColourButton(&window_);
        case LightingWidget::Edit:
            return new QLineEdit(&window_);
        case LightingWidget::SkinButton:
            return buttons_.Add(window_, control.id);
    }
    return nullptr;
}

void LightingPanel::Place(const CIniFile& layout, const MainSurfaces& surfaces) {
    layout_ = layout;
    const SurfaceSet set = MakeSurfaceSet(surfaces.normal, surfaces.over, surfaces.down,
                                          surfaces.disabled, surfaces.down);
    for (const LightingControl& control : kLightingControls) {
        QWidget* widget = Make(control);
        if (auto* button = qobject_cast<CPngButton*>(widget)) {
            PlaceSkinButton(*button, layout, "BUTTONINFO", control.layoutKey, set);
        } else {
            PlaceControl(*widget, layout, "BUTTONINFO", control.layoutKey);
        }
        widget->hide();
        controls_[control.id] = widget;
    }
}

void LightingPanel::SetTexts(const Language& language, int languageIndex) {
    for (const LightingControl& control : kLightingControls) {
        auto* label = qobject_cast<QLabel*>(Control(control.id));
        if (label != nullptr && control.lightTextKey != nullptr) {
            label->setText(QString::fromStdString(
                language.GetLangLightText(control.lightTextKey, languageIndex)));
        }
    }
}

bool LightingPanel::OfferCommand(int command) {
    for (int level = 0; level < 4; ++level) {
        if (kReportRateButtons[level] != command) continue;
        emit ReportRateChosen(level);
        return true;
    }
    return false;
}

void LightingPanel::KeyboardLost() {
    if (QWidget* modes = Control(control::kModeList)) modes->setFocus();
}

QWidget* LightingPanel::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

CPngButton* LightingPanel::ReportRateButton(int level) const {
    return level >= 0 && level < 4 ? As<CPngButton>(kReportRateButtons[level]) : nullptr;
}

void LightingPanel::PlaceAt(int id, const char* layoutKey) {
    if (QWidget* widget = Control(id)) PlaceControlAt(*widget, layout_, "BUTTONINFO", layoutKey);
}

}  // namespace tarnix
