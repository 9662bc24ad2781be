#include "widgets/lighting_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "ui/skin/skin_placement.h"

namespace tarnix {

LightingPanel::LightingPanel(QWidget& window) : window_(window) {}

QWidget* LightingPanel::Make(const LightingControl& control) {
    switch (control.widget) {
        case LightingWidget::Label:
            return new QLabel(&window_);  // its text comes with the language, see SetTexts
        case LightingWidget::List:
            return new QComboBox(&window_);
        case LightingWidget::Slider:
            return new QSlider(Qt::Horizontal, &window_);
        case LightingWidget::Picture:
            return new QLabel(&window_);
        case LightingWidget::ColorButton:
            return new QPushButton(&window_);
        case LightingWidget::Edit:
            return new QLineEdit(&window_);
        case LightingWidget::SkinButton:
            return buttons_.Add(window_, control.id);
    }
    return nullptr;
}

void LightingPanel::Place(const CIniFile& layout, const MainSurfaces& surfaces) {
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

void LightingPanel::KeyboardLost() {
    if (QWidget* modes = Control(control::kModeList)) modes->setFocus();
}

QWidget* LightingPanel::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

}  // namespace tarnix
