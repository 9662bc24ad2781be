/*
 * Picks an icon from the indicator flag and the remembered icon; id 0 leaves the latter unchanged.
 * The callback runs under the lock, so it must not call back into this object.
 */
#include "platform/tray_icon_selector.h"

namespace tarnix {

TrayIconSelector::TrayIconSelector(std::function<void(int)> showIcon)
    : showIcon_(std::move(showIcon)) {}

void TrayIconSelector::SetTrayIconState(bool indicator, int iconId) {
    std::lock_guard lock(lock_);
    int wanted = normal_;
    if (indicator) {
        wanted = kIconIndicator;
    } else if (iconId != 0) {
        normal_ = iconId;
        wanted = iconId;
    }
    if (wanted == shown_) return;
    shown_ = wanted;
    showIcon_(wanted);
}

int TrayIconSelector::Shown() const {
    std::lock_guard lock(lock_);
    return shown_;
}

}  // namespace tarnix
