#include "widgets/lighting_panel.h"

#include <QLabel>
#include <iterator>
#include <utility>

#include "ui/skin/skin_placement.h"

namespace tarnix {
namespace {

constexpr int kReportRateButtons[] = {1147, 1168, 1169, 1170};
// Named lowest to highest: what rate each level stands for is the keyboard's.
constexpr const char* kReportRateTips[] = {"LIGHT_REPORT_RATE_TIP1", "LIGHT_REPORT_RATE_TIP2",
                                           "LIGHT_REPORT_RATE_TIP3", "LIGHT_REPORT_RATE_TIP4"};
constexpr const char* kFieldLetters[] = {"LIGHT_COLOR_R", "LIGHT_COLOR_G", "LIGHT_COLOR_B"};
// Each slider with the label above it, which shows the slider's value at its end.
constexpr std::pair<int, int> kSliderLabels[] = {{1178, 1172}, {1179, 1166}};
// The labels that name a control beside them: assistive technologies read the label's text as
// the control's name.
constexpr std::pair<int, int> kNamingLabels[] = {{1171, 1167}, {1172, 1178}, {1166, 1179},
                                                 {1154, 1155}, {1151, 1152}, {1159, 1160},
                                                 {1161, 1162}, {1173, 1156}, {1176, 1175}};
// The pictures that take clicks without a label of their own, by the text key of their names.
constexpr std::pair<int, const char*> kPictureNames[] = {
    {1149, "LIGHT_DIRECTION_FIRST_NAME"}, {1150, "LIGHT_DIRECTION_SECOND_NAME"},
    {1194, "LIGHT_CHOICE_RED"},           {1195, "LIGHT_CHOICE_YELLOW"},
    {1196, "LIGHT_CHOICE_GREEN"},         {1197, "LIGHT_CHOICE_BLUE"},
    {1164, "LIGHT_TOOL_PAINT_NAME"},      {1165, "LIGHT_TOOL_BASE_NAME"}};
// A letter stands in a box this wide, this far left of its field.
constexpr int kLetterWidth = 16;
constexpr int kLetterGap = 6;
constexpr int kNoteGap = 10;
constexpr int kHintLines = 5;

QLabel* MakeNote(QWidget& window) {
    auto* note = new QLabel(&window);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setForegroundRole(QPalette::PlaceholderText);  // quieter than the controls' labels
    note->hide();
    return note;
}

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
    for (const auto& [label, named] : kNamingLabels) {
        if (auto* text = As<QLabel>(label)) text->setBuddy(Control(named));
    }
    PlaceFieldLetters();
    PlaceSliderValues();
    PlaceNotes();
}

void LightingPanel::PlaceFieldLetters() {
    for (const int id : kColourFields) {
        const QRect field = Control(id)->geometry();
        auto* letter = new QLabel(&window_);
        letter->setGeometry(field.left() - kLetterGap - kLetterWidth, field.top(), kLetterWidth,
                            field.height());
        letter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        letter->setForegroundRole(QPalette::PlaceholderText);  // a mark, not a label to read
        QFont bold = letter->font();
        bold.setBold(true);
        letter->setFont(bold);
        letter->hide();
        letter->setBuddy(Control(id));  // the field's name: R, G or B
        fieldLetters_[id] = letter;
    }
}

void LightingPanel::PlaceSliderValues() {
    // On the label, so that it shows and hides with it; the label is as wide as the slider, so
    // the value stands above the slider's right end.
    for (const auto& [sliderId, labelId] : kSliderLabels) {
        auto* slider = As<PictureSlider>(sliderId);
        QWidget* label = Control(labelId);
        auto* value = new QLabel(label);
        value->setGeometry(label->rect());
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const auto show = [value, slider](int position) {
            value->setText(QString::number(position));
            slider->setToolTip(value->text());
        };
        show(slider->value());
        connect(slider, &QSlider::valueChanged, value, show);
        sliderValues_[sliderId] = value;
    }
}

void LightingPanel::PlaceNotes() {
    // The help line takes the mode list's place and the room beside it, which the view leaves
    // empty while it is off; the hint stands under the mode list, as wide as it.
    const QRect modes = ModeList().geometry();
    helpLine_ = MakeNote(window_);
    helpLine_->setGeometry(modes.left(), modes.top(), 2 * modes.width(), 2 * modes.height());
    keyHint_ = MakeNote(window_);
    keyHint_->setGeometry(modes.left(), modes.bottom() + kNoteGap, modes.width(),
                          kHintLines * keyHint_->fontMetrics().lineSpacing());
}

void LightingPanel::SetTexts(const Language& language, int languageIndex) {
    for (const LightingControl& control : kLightingControls) {
        auto* label = qobject_cast<QLabel*>(Control(control.id));
        if (label != nullptr && control.lightTextKey != nullptr) {
            label->setText(QString::fromStdString(
                language.GetLangLightText(control.lightTextKey, languageIndex)));
        }
        // The colour buttons that no mode shows have no label beside them to name them.
        if (control.widget == LightingWidget::ColorButton && control.hiddenByModes) {
            Control(control.id)
                ->setAccessibleName(
                    QString::fromStdString(language.GetLangLightText("Color", languageIndex)));
        }
    }
    const auto text = [&](const char* key) {
        return QString::fromStdString(language.GetLangText(key, languageIndex));
    };
    for (int level = 0; level < 4; ++level) {
        if (CPngButton* button = ReportRateButton(level))
            button->SetToolTipText(text(kReportRateTips[level]), true);
    }
    for (std::size_t i = 0; i < std::size(kColourFields); ++i) {
        if (QLabel* letter = FieldLetter(kColourFields[i])) letter->setText(text(kFieldLetters[i]));
    }
    if (helpLine_ != nullptr) helpLine_->setText(text("LIGHT_PANEL_HELP"));
    for (const auto& [id, key] : kPictureNames) {
        if (QWidget* picture = Control(id)) picture->setAccessibleName(text(key));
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

void LightingPanel::ShowColourFields(bool shown) {
    for (const int id : kColourFields) {
        if (QWidget* field = Control(id)) field->setVisible(shown);
        if (QLabel* letter = FieldLetter(id)) letter->setVisible(shown);
    }
}

QLabel* LightingPanel::FieldLetter(int fieldId) const {
    const auto found = fieldLetters_.find(fieldId);
    return found == fieldLetters_.end() ? nullptr : found->second;
}

QLabel* LightingPanel::SliderValue(int sliderId) const {
    const auto found = sliderValues_.find(sliderId);
    return found == sliderValues_.end() ? nullptr : found->second;
}

void LightingPanel::PlaceAt(int id, const char* layoutKey) {
    if (QWidget* widget = Control(id)) PlaceControlAt(*widget, layout_, "BUTTONINFO", layoutKey);
}

}  // namespace tarnix
