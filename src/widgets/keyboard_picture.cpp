#include "widgets/keyboard_picture.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <variant>

#include "model/assignment_description.h"
#include "model/key_button_table.h"
#include "platform/settings_store.h"
#include "ui/skin/main_controls.h"
#include "ui/skin/reading_order.h"
#include "ui/skin/skin_image.h"
#include "ui/skin/skin_keys.h"
#include "ui/skin/skin_placement.h"
#include "ui/skin/skin_rect.h"
#include "widgets/key_walk.h"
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

// The names of the buttons that show no key, by text key.
constexpr std::pair<int, const char*> kDecorationNames[] = {
    {1128, "MAIN_GKEY_BANK_NAME"},     {kFlipBracket, "MAIN_TOP_ROW_NAME"},
    {kFlipLeft, "MAIN_FLIP_NAME"},     {kFlipRight, "MAIN_FLIP_NAME"},
    {kLeftArrow, "MAIN_TOP_ROW_NAME"}, {kRightArrow, "MAIN_TOP_ROW_NAME"}};

std::optional<WalkDirection> WalkDirectionOf(int key) {
    switch (key) {
        case Qt::Key_Left:
            return WalkDirection::Left;
        case Qt::Key_Right:
            return WalkDirection::Right;
        case Qt::Key_Up:
            return WalkDirection::Up;
        case Qt::Key_Down:
            return WalkDirection::Down;
        default:
            return std::nullopt;
    }
}

// A key the keyboard may walk to: shown and taking clicks. A key the skin leaves out is a
// one-pixel button in the corner (F2-F4 are enabled with their top row even then).
bool Walkable(const QWidget& key) {
    return !key.isHidden() && key.isEnabled() && key.width() > 1 && key.height() > 1;
}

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

// The descriptions alone, without the assigned looks.
class DescriptionsOnly final : public KeyButtonView {
  public:
    explicit DescriptionsOnly(std::function<void(int, const std::string&)> describe)
        : describe_(std::move(describe)) {}
    void ShowAssignment(int controlId, const ButtonDescription& description) override {
        describe_(controlId, description.text);
    }
    void SetPendingChanges(bool /*pending*/) override {}

  private:
    std::function<void(int, const std::string&)> describe_;
};

// The union of `rects`, united in reading order (top to bottom, left to right): most keys of
// a row then only extend the region's last band, where a union in any other order makes the
// region anew for every key.
QRegion RegionOf(std::vector<QRect>& rects) {
    std::ranges::sort(rects, [](const QRect& a, const QRect& b) {
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
    });
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return region;
}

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
    // The bracket is a picture that takes clicks but does nothing with them: no Tab stop.
    Button(kFlipBracket)->setFocusPolicy(Qt::NoFocus);
    for (int id : {kLeftArrow, kRightArrow})
        buttons_.Add(window_, id)->setEnabled(false);  // pictures; placed with the variant
    const SurfaceSet keys = KeyLooks(surfaces);
    for (int g = 1; g <= kGKeyButtonCount; ++g) {
        CPngButton* button = buttons_.Add(window_, GKeyControlId(g));
        PlaceSkinButton(*button, layout, "BUTTONINFO", GKeyLayoutKey(g), keys);
        // G6 to G8 never take clicks, and look so. G9 opens the macro editor as the macro
        // button does, so that a G9 that plays a macro shows it like any assigned key.
        button->SetDimmedWhenDisabled(true);
        button->installEventFilter(this);  // walking with the arrow keys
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
    for (int id = kD1; id <= kD6; ++id) {
        CPngButton* key = buttons_.Add(window_, id);
        key->hide();
        key->installEventFilter(this);
    }
    for (int g = 1; g <= kGKeyButtonCount; ++g)
        litButtons_[GKeyControlId(g)] = Button(GKeyControlId(g));
    for (const KeyButton& row : KeyButtonTable())
        litButtons_[row.controlId] = Button(row.controlId);
    litButtons_[kFnControlId] = fn;
    ApplyTopRowVariant();
}

std::vector<QWidget*> KeyboardPicture::WalkedKeys() const {
    std::vector<QWidget*> keys;
    const auto add = [&](int id) {
        if (CPngButton* key = Button(id)) keys.push_back(key);
    };
    for (int g = 1; g <= kGKeyButtonCount; ++g)
        add(GKeyControlId(g));
    for (const KeyButton& row : KeyButtonTable())
        add(row.controlId);
    add(kFnControlId);
    for (int id = kD1; id <= kD6; ++id)
        add(id);
    return keys;
}

CPngButton* KeyboardPicture::TabStop() const {
    return tabStop_;
}

void KeyboardPicture::MakeTabStop(CPngButton* stop) {
    tabStop_ = stop;
    for (QWidget* key : WalkedKeys())
        key->setFocusPolicy(key == stop ? Qt::TabFocus : Qt::NoFocus);
}

void KeyboardPicture::RefreshTabStop() {
    if (tabStop_ != nullptr && Walkable(*tabStop_)) return MakeTabStop(tabStop_);
    std::vector<QWidget*> keys = WalkedKeys();
    std::erase_if(keys, [](QWidget* key) { return !Walkable(*key); });
    const std::vector<QWidget*> ordered = InReadingOrder(std::move(keys));
    MakeTabStop(ordered.empty() ? nullptr : static_cast<CPngButton*>(ordered.front()));
}

bool KeyboardPicture::Walk(CPngButton& from, int key) {
    const std::optional<WalkDirection> direction = WalkDirectionOf(key);
    if (!direction) return false;
    std::vector<QWidget*> keys = WalkedKeys();
    std::vector<QRect> places;
    std::size_t here = keys.size();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        places.push_back(Walkable(*keys[i]) ? keys[i]->geometry() : QRect());
        if (keys[i] == &from) here = i;
    }
    if (const std::optional<std::size_t> next = NextKey(places, here, *direction)) {
        auto* to = static_cast<CPngButton*>(keys[*next]);
        MakeTabStop(to);
        to->setFocus(Qt::TabFocusReason);
    }
    return true;  // at the edge the focus stays where it is
}

bool KeyboardPicture::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<CPngButton*>(watched);
    if (button == nullptr) return false;
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if ((key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return Walk(*button, key.key());
    }
    // A key that got the focus otherwise (Tab) is the picture's Tab stop from now on.
    if (event->type() == QEvent::FocusIn && button != tabStop_) MakeTabStop(button);
    // Painting is for the key buttons and Fn; the G-keys still ask for their assignment. The
    // keys' other events (their paints above all, a hundred twenty times a second while the
    // lighting preview runs) pass without the button's id being looked up.
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease;
    if (!mouse || mode_ != Mode::Paint) return false;
    const int id = buttons_.IdOf(button);
    if (id != kFnControlId && !KeyButtonRowOf(id)) return false;
    switch (type) {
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

void KeyboardPicture::SetTexts(const Language& language, int languageIndex) {
    for (const auto& [id, key] : kDecorationNames) {
        if (CPngButton* button = Button(id))
            button->setAccessibleName(
                QString::fromStdString(language.GetLangText(key, languageIndex)));
    }
    // Fn and D1-D6 are named as the keyboard's legends name them, in every language.
    if (CPngButton* fn = Button(kFnControlId)) fn->setAccessibleName(QStringLiteral("Fn"));
    for (int id = kD1; id <= kD6; ++id) {
        if (CPngButton* key = Button(id))
            key->setAccessibleName(QStringLiteral("D%1").arg(id - kD1 + 1));
    }
}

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
    if (CPngButton* button = Button(controlId)) button->SetSelected(description.marked);
    Describe(controlId, description.text);
}

void KeyboardPicture::Describe(int controlId, const std::string& description) {
    if (CPngButton* button = Button(controlId)) {
        const QString text = QString::fromStdString(description);
        button->SetToolTipText(text, true);
        // Set as the name (not only read from the tooltip) so that a screen reader is told when
        // the focused key's assignment changes.
        button->setAccessibleName(text);
    }
}

void KeyboardPicture::RenameKeys(ConfigStore& store, const TextLookup& texts, int profile) {
    DescriptionsOnly view([this](int id, const std::string& text) { Describe(id, text); });
    DescribeAllButtons(store, texts, view, profile);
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
            std::vector<QRect> changed;
            changed.reserve(frame.keys.size());
            for (const PreviewKey& key : frame.keys) {
                CPngButton* button = LitButton(key.controlId);
                if (button == nullptr) continue;
                const QColor colour =
                    key.outline ? QColor(key.outline->red, key.outline->green, key.outline->blue)
                                : button->OutlineColor();
                if (button->ChangeOutline(key.outline.has_value(), colour))
                    changed.push_back(button->geometry());
            }
            // One request for the frame's changed keys: the window paints beneath them and Qt
            // repaints them, without a hundred requests of their own to merge first.
            window_.update(RegionOf(changed));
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
    RefreshTabStop();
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
            arrowPictures_[ArrowPictureIndex(up, right)] = CutOut(
                whole, QRect(picture.left - 1, picture.top - 1, button.width, button.height));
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
