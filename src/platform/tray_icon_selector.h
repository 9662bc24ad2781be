// Which picture the tray shows: the indicator while the keyboard signals its event, otherwise
// the remembered normal icon (absent at start, present once connected). The icon is handed on
// only when it differs from the one shown last; a lock of its own keeps the shown and the
// remembered icon in agreement, since the connection threads call it too.
#pragma once

#include <functional>
#include <mutex>

#include "platform/main_window_sink.h"

namespace tarnix {

class TrayIconSelector : public TrayIconState {
  public:
    // `showIcon` puts an icon on screen; it may be called from any thread.
    explicit TrayIconSelector(std::function<void(int iconId)> showIcon);

    void SetTrayIconState(bool indicator, int iconId) override;
    int Shown() const;

  private:
    std::function<void(int)> showIcon_;
    mutable std::mutex lock_;
    int normal_ = kIconAbsent;
    int shown_ = 0;
};

}  // namespace tarnix
