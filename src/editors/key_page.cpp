/*
 * Keeps the choice between a pressed key and a mouse list row, and shows it in the dialog's
 * controls. The captured code is the central state: Capture takes it from a keystroke, ShowInBox
 * writes its name, and Show turns it back into a mode and a row. All mode changes go through
 * SetMouseMode, so the two boxes, the enabled controls and mouseMode_ agree. A user's click or
 * list choice goes out as Edited, while a captured key is reported by Capture's return value.
 */
#include "editors/key_page.h"

#include <algorithm>

#include "model/assignment_edit.h"
#include "model/key_conversions.h"
#include "ui/skin/skin_placement.h"
#include "ui/skin/window_system.h"
#include "widgets/key_capture.h"

namespace tarnix {

namespace {

constexpr KeyCode kPrintScreen = 311;
constexpr std::array<KeyCode, 3> kDesktopKeys = {347, 348, 349};  // Windows keys and Menu
// SetTexts picks the text by row number, so this array must follow the order and length of
// kMouseChoiceKeys.
constexpr const char* kMouseRowTexts[] = {"IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT",
                                          "IDS_KEYBOARD_MOU_MIDDLE", "IDS_KEYBOARD_ROLL_UP",
                                          "IDS_KEYBOARD_ROLL_DOWN"};

QString Text(const Language& texts, const char* key, int languageIndex) {
    return QString::fromStdString(texts.GetLangText(key, languageIndex));
}

}  // namespace

KeyPage::KeyPage(QWidget& dialog, const Language& texts)
    : QObject(&dialog),
      texts_(texts),
      keyBox_(new QLineEdit(&dialog)),
      keyboardChoice_(new QCheckBox(&dialog)),
      mouseChoice_(new QCheckBox(&dialog)),
      keyboardLabel_(new QLabel(&dialog)),
      mouseLabel_(new QLabel(&dialog)),
      mouseList_(new QComboBox(&dialog)),
      pageLabel_(new QLabel(&dialog)),
      keptKeysNote_(new QLabel(&dialog)),
      keptKeysNoteShown_(OnWayland()) {
    keyBox_->setReadOnly(true);
    keyBox_->setAlignment(Qt::AlignCenter);
    QFont big(QStringLiteral("Arial Unicode MS"));
    big.setPointSize(14);
    keyBox_->setFont(big);
    pageLabel_->setWordWrap(true);
    keptKeysNote_->setWordWrap(true);
    keptKeysNote_->hide();
    // Each label names the control it stands beside, for assistive technologies.
    keyboardLabel_->setBuddy(keyboardChoice_);
    mouseLabel_->setBuddy(mouseChoice_);
    pageLabel_->setBuddy(keyBox_);
    // The rows exist from the start without text; SetTexts only renames them, so a change of
    // language keeps the selected row.
    for (std::size_t row = 0; row < kMouseChoiceKeys.size(); ++row)
        mouseList_->addItem(QString());
    // The two boxes act as a radio pair; a click on either chooses its mode.
    connect(keyboardChoice_, &QCheckBox::clicked, this, [this] {
        // A clicked check box has already toggled itself. Setting both boxes here keeps a ticked
        // box ticked when it is clicked again. setChecked does not emit clicked, so this does not
        // call itself.
        SetMouseMode(false);
        emit Edited();
    });
    connect(mouseChoice_, &QCheckBox::clicked, this, [this] {
        SetMouseMode(true);
        emit Edited();
    });
    // activated comes only from the user, so the setCurrentIndex calls in Reset and Show do not
    // count as edits.
    connect(mouseList_, &QComboBox::activated, this, [this] { emit Edited(); });
}

// The last two controls are placed from the others, so their order matters. If the mouse label's
// bottom is 200, the list starts at 206 and, 28 high, has its bottom at 233; the note then starts
// at 243.
void KeyPage::Place(const CIniFile& layout) {
    PlaceControl(*keyBox_, layout, "BUTTONINFO", "FUNC_KEY_INPUT");
    PlaceControl(*keyboardChoice_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_KB");
    PlaceControl(*mouseChoice_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_MOU");
    PlaceControl(*keyboardLabel_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_KB_STATIC");
    PlaceControl(*mouseLabel_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_MOU_STATIC");
    PlaceControl(*pageLabel_, layout, "BUTTONINFO", "TISHI_SINGLE_STATIC");
    // The layout names no place for the mouse list: it sits under its label, as wide as the
    // key box.
    mouseList_->setGeometry(mouseLabel_->x(), mouseLabel_->geometry().bottom() + 6,
                            keyBox_->width(), 28);
    // Nor for the line about the keys the desktop keeps: under the mouse list, as wide as the
    // page's heading.
    keptKeysNote_->setGeometry(pageLabel_->x(), mouseList_->geometry().bottom() + 10,
                               pageLabel_->width(), pageLabel_->height());
}

void KeyPage::SetTexts(int languageIndex) {
    keyboardLabel_->setText(Text(texts_, "IDS_MACRO_KB_KEY", languageIndex));
    mouseLabel_->setText(Text(texts_, "IDS_MACRO_MOU_KEY", languageIndex));
    pageLabel_->setText(Text(texts_, "SINGLE_STATIC", languageIndex));
    keptKeysNote_->setText(Text(texts_, "KEY_WAYLAND_KEPT_KEYS", languageIndex));
    for (int row = 0; row < static_cast<int>(kMouseChoiceKeys.size()); ++row)
        mouseList_->setItemText(row, Text(texts_, kMouseRowTexts[row], languageIndex));
    ShowInBox(shown_);  // key names follow the language too
}

// The note is not in the list because it also needs its own flag. visible_ is remembered so that
// SetKeptKeysNote can be called while the page is hidden without making the note appear alone.
void KeyPage::SetVisible(bool visible) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{keyBox_, keyboardChoice_, mouseChoice_, keyboardLabel_,
                                         mouseLabel_, mouseList_, pageLabel_}) {
        control->setVisible(visible);
    }
    visible_ = visible;
    keptKeysNote_->setVisible(visible && keptKeysNoteShown_);
}

void KeyPage::SetKeptKeysNote(bool shown) {
    keptKeysNoteShown_ = shown;
    keptKeysNote_->setVisible(visible_ && shown);
}

// This also drops a code given with SetCaptured, which therefore has to be called after it.
void KeyPage::Reset() {
    captured_ = 0;
    ShowInBox(0);
    mouseList_->setCurrentIndex(0);
    SetMouseMode(false);
}

// On a page that is no key assignment the key box keeps its text. The captured code itself is not
// changed in either case.
void KeyPage::Show(bool keyAssignment) {
    const std::optional<int> mouseRow = MouseChoiceRowOf(captured_);
    if (keyAssignment && mouseRow) {
        mouseList_->setCurrentIndex(*mouseRow);
        SetMouseMode(true);
        return;
    }
    if (keyAssignment) ShowInBox(captured_);
    SetMouseMode(false);
}

void KeyPage::ShowCaptured(KeyCode code) {
    captured_ = code;
    ShowInBox(code);
}

// Unlike Reset, this leaves the selected row of the mouse list alone.
void KeyPage::Clear() {
    captured_ = 0;
    ShowInBox(0);
    SetMouseMode(false);
}

bool KeyPage::Capture(const Keystroke& keystroke) {
    const bool desktopKey = std::ranges::find(kDesktopKeys, keystroke.code) != kDesktopKeys.end();
    const bool firstPress = !keystroke.released && !keystroke.autoRepeat;
    // In keyboard mode, holding an ordinary key gives one capture: its repeats and its release
    // fail firstPress. Codes 347 to 349 are tested apart from the mode, so mouse mode does not
    // stop them.
    const bool taken =
        desktopKey || (!mouseMode_ && (firstPress || keystroke.code == kPrintScreen));
    if (!taken) return false;
    captured_ = keystroke.code;
    ShowInBox(captured_);
    return true;
}

void KeyPage::SetMouseMode(bool mouse) {
    mouseMode_ = mouse;
    keyBox_->setEnabled(!mouse);
    mouseList_->setEnabled(mouse);
    keyboardChoice_->setChecked(!mouse);
    mouseChoice_->setChecked(mouse);
}

// The code is stored beside its name so that SetTexts can name the same key in another language.
// It may differ from captured_, for instance between SetCaptured and Show.
void KeyPage::ShowInBox(KeyCode code) {
    shown_ = code;
    keyBox_->setText(code == 0 ? QString() : QString::fromStdString(KeyNameOf(texts_, code)));
}

}  // namespace tarnix
