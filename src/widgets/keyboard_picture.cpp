#include "widgets/keyboard_picture.h"

#include "model/key_button_table.h"
#include "ui/skin/main_controls.h"
#include "ui/skin/skin_placement.h"
#include "widgets/main_button_placement.h"

namespace tarnix {

namespace {

// G-key n is the (n - 1)th G-key record of a layer.
constexpr std::size_t kFirstGKeyRecord = 256;

bool IsGKey(int id) {
    for (int n = 1; n <= kGKeyButtonCount; ++n) {
        if (GKeyControlId(n) == id) return true;
    }
    return false;
}

}  // namespace

KeyboardPicture::KeyboardPicture(QWidget& window) : window_(window) {}

void KeyboardPicture::Place(const CIniFile& layout, const MainSurfaces& surfaces) {
    for (const MainControl& control : kKeyboardDecorations)
        PlaceMainButton(*buttons_.Add(window_, control.id), layout, control, surfaces);
    // Assigned keys show the disabled picture as their selected look.
    const SurfaceSet keys = MakeSurfaceSet(surfaces.normal, surfaces.over, surfaces.down,
                                           surfaces.normal, surfaces.disabled);
    for (int g = 1; g <= kGKeyButtonCount; ++g) {
        CPngButton* button = buttons_.Add(window_, GKeyControlId(g));
        PlaceSkinButton(*button, layout, "BUTTONINFO", GKeyLayoutKey(g), keys);
        if (g >= 6) button->setEnabled(false);  // G6 to G9 never take clicks
    }
    for (const KeyButton& row : KeyButtonTable()) {
        PlaceSkinButton(*buttons_.Add(window_, row.controlId), layout, "BUTTONINFO",
                        LayoutKeyOf(row), keys);
    }
    PlaceSkinButton(*buttons_.Add(window_, kFnControlId), layout, "BUTTONINFO", "KEY_FN", keys);
}

void KeyboardPicture::SetTexts(const Language& /*language*/, int /*languageIndex*/) {}

bool KeyboardPicture::OfferCommand(int command) {
    const bool gKey = IsGKey(command);
    const bool key = KeyButtonRowOf(command).has_value();
    if (!gKey && !key && command != kFnControlId) return false;
    const CPngButton* button = Button(command);
    if (button == nullptr || !button->isEnabled()) return true;
    if (mode_ == Mode::Paint && !gKey) {
        emit KeyPainted(command);
    } else if (gKey || key) {
        emit KeyClicked(command);  // Fn has no assignment
    }
    return true;
}

void KeyboardPicture::ShowAssignment(int controlId, const ButtonDescription& description) {
    if (CPngButton* button = Button(controlId)) {
        button->SetSelected(description.marked);
        button->SetToolTipText(QString::fromStdString(description.text), true);
    }
}

void KeyboardPicture::RefreshGKeyLooks(std::span<const KeyAssignment, kLayerRecordCount> layer) {
    for (int g = 1; g <= kGKeyButtonCount; ++g) {
        const KeyAssignment& record = layer[kFirstGKeyRecord + static_cast<std::size_t>(g - 1)];
        if (CPngButton* button = Button(GKeyControlId(g)))
            button->SetSelected(record.type != AssignDefault);
    }
}

}  // namespace tarnix
