/*
 * Creates skin buttons as children of a window, which owns them; the map holds plain pointers for
 * lookup by id or by button.
 */
#include "ui/skin/skin_buttons.h"

namespace tarnix {

CPngButton* SkinButtons::Add(QWidget& window, int id) {
    auto* button = new CPngButton(&window);
    buttons_[id] = button;
    // The connection captures this object's address, so it must not move while its buttons can
    // click.
    QObject::connect(button, &QAbstractButton::clicked, &window, [this, id] { onClick_(id); });
    return button;
}

CPngButton* SkinButtons::Find(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

int SkinButtons::IdOf(const QWidget* button) const {
    for (const auto& [id, candidate] : buttons_) {
        if (candidate == button) return id;
    }
    return 0;
}

}  // namespace tarnix
