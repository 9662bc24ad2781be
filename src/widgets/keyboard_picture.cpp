#include "widgets/keyboard_picture.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "model/assignment_description.h"
#include "model/key_button_table.h"
#include "platform/settings_store.h"
#include "ui/skin/main_controls.h"
#include "ui/skin/skin_keys.h"
#include "ui/skin/skin_placement.h"
#include "ui/skin/skin_rect.h"
#include "widgets/main_button_placement.h"

namespace tarnix {

namespace {

// G-key n is the (n - 1)th G-key record of a layer.
constexpr int kFirstGKeyRecord = 256;
constexpr int kG9 = 1143;
constexpr int kG9Slot = 8;

// The top row: F1-F4 in variant 0, the alternative buttons D1-D6 in their place otherwise.
constexpr int kF1 = 1010;
constexpr int kF4 = 1013;
constexpr int kD1 = 1016;
constexpr int kD6 = 1021;
constexpr int kFlipBracket = 1129;
constexpr int kFlipLeft = 1130;
constexpr int kFlipRight = 1131;
constexpr int kLeftArrow = 1132;
constexpr int kRightArrow = 1133;
constexpr const char* kFlipSetting = "Flip";

std::optional<int> GKeySlotOf(int id) {
    for (int n = 1; n <= kGKeyButtonCount; ++n) {
        if (GKeyControlId(n) == id) return n - 1;
    }
    return std::nullopt;
}

bool IsAlternativeTopRow(int id) {
    return id >= kD1 && id <= kD6;
}

// A stored text read as a decimal number as far as it is one: "5" is 5, " 12ab" is 12, and a
// text without digits is 0.
int DecimalPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(negative ? -value : value);
}

std::string ArrowButtonKey(bool right) {
    return right ? "RIGHT_ARROW" : "LEFT_ARROW";
}

std::string ArrowPictureKey(bool up, bool right) {
    return std::string(up ? "UP_ARROW_" : "DOWN_ARROW_") + (right ? "RIGHT1" : "LEFT1");
}

std::size_t ArrowPictureIndex(bool up, bool right) {
    return (up ? 2 : 0) + (right ? 1 : 0);
}

// A key, G-key or Fn button draws the main pictures; an assigned key shows the disabled picture.
SurfaceSet KeyLooks(const MainSurfaces& s) {
    return MakeSurfaceSet(s.normal, s.over, s.down, s.normal, s.disabled);
}

// The look of a button whose assignment is being edited: hovered whatever the mouse does.
SurfaceSet HoveredLooks(const MainSurfaces& s) {
    return MakeSurfaceSet(s.over, s.over, s.down, s.normal, s.over);
}

// The macro button is one of the window's plain skin buttons.
static_assert(std::ranges::find(kMainControls, control::kMacro, &MainControl::id)->kind ==
              ControlKind::SkinButton);
SurfaceSet MacroButtonLooks(const MainSurfaces& s) {
    return MainButtonSurfaces(ControlKind::SkinButton, s);
}

// The model describes buttons to a whole key button view; the picture is its assignment side.
class AssignmentsOnly final : public KeyButtonView {
  public:
    explicit AssignmentsOnly(AssignmentView& view) : view_(view) {}
    void ShowAssignment(int controlId, const ButtonDescription& description) override {
        view_.ShowAssignment(controlId, description);
    }
    void SetPendingChanges(bool /*pending*/) override {}

  private:
    AssignmentView& view_;
};

}  // namespace

KeyboardPicture::KeyboardPicture(QWidget& window, SettingsStore& settings)
    : window_(window), settings_(settings) {}

void KeyboardPicture::Place(const CIniFile& layout, const MainSurfaces& surfaces) {
    layout_ = layout;
    surfaces_ = &surfaces;
    CutArrowPictures(QFileInfo(QString::fromStdString(layout.Path())).path());
    // Later buttons lie above earlier ones where they overlap: the G-keys above the bank
    // indicator, the top row, F5 and the flips above the bracket, right bracket above Enter.
    for (const MainControl& control : kKeyboardDecorations)
        PlaceMainButton(*buttons_.Add(window_, control.id), layout, control, surfaces);
    for (int id : {kLeftArrow, kRightArrow})
        buttons_.Add(window_, id)->setEnabled(false);  // pictures; placed with the variant
    const SurfaceSet keys = KeyLooks(surfaces);
    for (int g = 1; g <= kGKeyButtonCount; ++g) {
        CPngButton* button = buttons_.Add(window_, GKeyControlId(g));
        PlaceSkinButton(*button, layout, "BUTTONINFO", GKeyLayoutKey(g), keys);
        // G6 to G8 never take clicks, and look so. G9 opens the macro editor as the macro
        // button does, so that a G9 that plays a macro shows it like any assigned key.
        button->SetDimmedWhenDisabled(true);
        if (g >= 6 && g != kGKeyButtonCount) button->setEnabled(false);
    }
    for (const KeyButton& row : KeyButtonTable()) {
        CPngButton* button = buttons_.Add(window_, row.controlId);
        PlaceSkinButton(*button, layout, "BUTTONINFO", LayoutKeyOf(row), keys);
        button->SetDimmedWhenDisabled(true);  // F1-F4 while the other top row is chosen
        button->installEventFilter(this);     // painting by dragging
    }
    CPngButton* fn = buttons_.Add(window_, kFnControlId);
    PlaceSkinButton(*fn, layout, "BUTTONINFO", "KEY_FN", keys);
    fn->installEventFilter(this);
    // D1-D6 have no place in the skin: they are never seen, only enabled with their variant.
    for (int id = kD1; id <= kD6; ++id)
        buttons_.Add(window_, id)->hide();
    for (int g = 1; g <= kGKeyButtonCount; ++g)
        litButtons_[GKeyControlId(g)] = Button(GKeyControlId(g));
    for (const KeyButton& row : KeyButtonTable())
        litButtons_[row.controlId] = Button(row.controlId);
    litButtons_[kFnControlId] = fn;
    ApplyTopRowVariant();
}

bool KeyboardPicture::eventFilter(QObject* watched, QEvent* event) {
    if (mode_ != Mode::Paint) return false;
    auto* button = qobject_cast<CPngButton*>(watched);
    if (button == nullptr) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            dragging_ = true;
            lastDragged_ = buttons_.IdOf(button);
            paintedByPress_ = lastDragged_;
            emit KeyPainted(lastDragged_);
            break;
        case QEvent::MouseMove:
            if (dragging_) PaintUnder(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            // A release elsewhere brings no click that would clear it.
            QTimer::singleShot(0, this, [this] { paintedByPress_ = 0; });
            break;
        default:
            break;
    }
    return false;
}

void KeyboardPicture::PaintUnder(QPoint global) {
    // The pressed button holds the mouse: the key under it is found by position.
    QWidget* under = window_.childAt(window_.mapFromGlobal(global));
    auto* button = qobject_cast<CPngButton*>(under);
    if (button == nullptr || !button->isEnabled()) return;
    const int id = buttons_.IdOf(button);
    if (id == lastDragged_ || (id != kFnControlId && !KeyButtonRowOf(id))) return;
    lastDragged_ = id;
    emit KeyPainted(id);
}

void KeyboardPicture::SetTexts(const Language& /*language*/, int /*languageIndex*/) {}

bool KeyboardPicture::OfferCommand(int command) {
    const bool flip = command == kFlipLeft || command == kFlipRight;
    const bool macro = command == control::kMacro && macroButton_ != nullptr;
    const std::optional<int> slot = GKeySlotOf(command);
    const std::optional<int> row = KeyButtonRowOf(command);
    const bool noAssignment = command == kFnControlId || IsAlternativeTopRow(command);
    if (!flip && !macro && !slot && !row && !noAssignment) return false;
    const CPngButton* button = ClickedButton(command);
    if (button == nullptr || !button->isEnabled()) return true;
    if (flip) {
        FlipTopRow();
    } else if (macro) {
        AskForAssignment(command, kFirstGKeyRecord + kG9Slot);
    } else if (slot) {
        AskForAssignment(command, kFirstGKeyRecord + *slot);  // whatever the mode
    } else if (mode_ == Mode::Paint) {
        // The press that started a drag painted this key already.
        if (command != paintedByPress_) emit KeyPainted(command);
        paintedByPress_ = 0;
    } else if (row) {
        AskForAssignment(command, RecordIndexOf(KeyButtonTable()[static_cast<std::size_t>(*row)]));
    }
    return true;
}

CPngButton* KeyboardPicture::ClickedButton(int id) const {
    return id == control::kMacro ? macroButton_ : Button(id);
}

void KeyboardPicture::AskForAssignment(int controlId, int recordIndex) {
    CPngButton* button = ClickedButton(controlId);
    if (button != nullptr && surfaces_ != nullptr) button->SetSurfaces(HoveredLooks(*surfaces_));
    emit KeyClicked(controlId, recordIndex, controlId == kG9 || controlId == control::kMacro);
}

void KeyboardPicture::RestoreLooks(int controlId) {
    CPngButton* button = ClickedButton(controlId);
    if (button == nullptr || surfaces_ == nullptr) return;
    button->SetSurfaces(controlId == control::kMacro ? MacroButtonLooks(*surfaces_)
                                                     : KeyLooks(*surfaces_));
}

void KeyboardPicture::ShowAssignment(int controlId, const ButtonDescription& description) {
    if (CPngButton* button = Button(controlId)) {
        button->SetSelected(description.marked);
        button->SetToolTipText(QString::fromStdString(description.text), true);
    }
}

void KeyboardPicture::RedrawAssignments(ConfigStore& store, const TextLookup& texts, int profile) {
    AssignmentsOnly view(*this);
    DescribeAllButtons(store, texts, view, profile);
}

CPngButton* KeyboardPicture::LitButton(int id) const {
    const auto found = litButtons_.find(id);
    return found == litButtons_.end() ? nullptr : found->second;
}

void KeyboardPicture::ShowKeyColour(int controlId, Rgb colour) {
    if (CPngButton* button = LitButton(controlId))
        button->SetOutline(true, QColor(colour.red, colour.green, colour.blue));
}

void KeyboardPicture::ShowPreviewFrame(const PreviewFrame& frame) {
    switch (frame.look) {
        case PreviewLook::kOutlines: {
            QRegion changed;
            for (const PreviewKey& key : frame.keys) {
                CPngButton* button = LitButton(key.controlId);
                if (button == nullptr) continue;
                const QColor colour =
                    key.outline ? QColor(key.outline->red, key.outline->green, key.outline->blue)
                                : button->OutlineColor();
                if (button->ChangeOutline(key.outline.has_value(), colour))
                    changed += button->geometry();
            }
            // One request for the frame's changed keys: the window paints beneath them and Qt
            // repaints them, without a hundred requests of their own to merge first.
            window_.update(changed);
            break;
        }
        case PreviewLook::kDark:
            LightingColoursOff();
            break;
        case PreviewLook::kPerKeyColours:
            break;
    }
}

void KeyboardPicture::LightingColoursOff() {
    const auto off = [this](int id) {
        if (CPngButton* button = Button(id)) {
            button->SetOutline(false, button->OutlineColor());
            button->SetSelected(false);
        }
    };
    for (int g = 1; g <= kGKeyButtonCount; ++g)
        off(GKeyControlId(g));
    for (const KeyButton& row : KeyButtonTable())
        off(row.controlId);
    off(kFnControlId);
}

void KeyboardPicture::RefreshGKeyLooks(std::span<const KeyAssignment, kLayerRecordCount> layer) {
    for (int g = 1; g <= kGKeyButtonCount; ++g) {
        const KeyAssignment& record = layer[static_cast<std::size_t>(kFirstGKeyRecord + g - 1)];
        if (CPngButton* button = Button(GKeyControlId(g)))
            button->SetSelected(record.type != AssignDefault);
    }
}

int KeyboardPicture::TopRowVariant() const {
    const std::optional<SettingValue> stored = settings_.Read(kProfileStoreKey, kFlipSetting);
    if (!stored) return 0;
    if (const auto* number = std::get_if<std::uint32_t>(&*stored))
        return static_cast<int>(std::min<std::uint32_t>(*number, std::numeric_limits<int>::max()));
    return DecimalPrefix(std::get<std::string>(*stored));
}

void KeyboardPicture::ApplyTopRowVariant() {
    const bool alternative = TopRowVariant() != 0;
    for (int id = kF1; id <= kF4; ++id) {
        if (CPngButton* button = Button(id)) button->setEnabled(!alternative);
    }
    for (int id = kD1; id <= kD6; ++id) {
        if (CPngButton* button = Button(id)) button->setEnabled(alternative);
    }
    if (CPngButton* bracket = Button(kFlipBracket); bracket != nullptr && surfaces_ != nullptr) {
        const MainSurfaces& s = *surfaces_;
        bracket->SetSurfaces(MakeSurfaceSet(s.normal, s.normal, s.normal, s.normal, s.disabled));
    }
    PlaceArrows(alternative);
}

void KeyboardPicture::FlipTopRow() {
    // The value reaches the disk when it can; either way it holds for this run.
    static_cast<void>(
        settings_.WriteString(kProfileStoreKey, kFlipSetting, TopRowVariant() == 0 ? "1" : "0"));
    ApplyTopRowVariant();
}

void KeyboardPicture::CutArrowPictures(const QString& skinFolder) {
    const QPixmap whole =
        LoadStateSurface(skinFolder + QLatin1Char('/') + kSkinArrowPictureFile, window_.size());
    for (const bool up : {false, true}) {
        for (const bool right : {false, true}) {
            const SkinRect button = ReadSkinRect(layout_, "BUTTONINFO", ArrowButtonKey(right));
            const SkinRect picture =
                ReadSkinRect(layout_, kSkinPictureSection, ArrowPictureKey(up, right));
            // Skins are made for a source one pixel up and to the left of the given position.
            arrowPictures_[ArrowPictureIndex(up, right)] =
                whole.copy(QRect(picture.left - 1, picture.top - 1, button.width, button.height));
        }
    }
}

void KeyboardPicture::PlaceArrows(bool alternative) {
    // The arrows point up while D1-D6 are shown and down while F1-F4 are.
    for (const bool right : {false, true}) {
        CPngButton* arrow = Button(right ? kRightArrow : kLeftArrow);
        if (arrow == nullptr) continue;
        PlaceControl(*arrow, layout_, "BUTTONINFO", ArrowButtonKey(right));
        const QPixmap* picture = &arrowPictures_[ArrowPictureIndex(alternative, right)];
        arrow->SetSurfaces({picture, picture, picture, picture, picture}, QPoint(1, 1));
    }
}

}  // namespace tarnix
