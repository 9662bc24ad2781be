// How the device threads reach the main window: custom messages run on the window's thread,
// sent (the caller waits for the answer) or posted (queued), and the window's timers. A sent
// message waits in short slices, so that once the window is closing a waiting thread gives up
// instead of holding the exit up.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>

#include "platform/main_window_sink.h"

namespace tarnix {

class QtWindowSink : public QObject, public MainWindowSink {
    Q_OBJECT

  public:
    using MessageHandler = std::function<std::intptr_t(unsigned, std::uintptr_t, std::intptr_t)>;
    using TimerHandler = std::function<void(unsigned timerId, unsigned periodMs)>;

    QtWindowSink(MessageHandler onMessage, TimerHandler onTimer, std::function<void()> onHide);

    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void SetTimer(unsigned timerId, unsigned periodMs) override;
    void HideWindow() override;

    // From now on, messages are dropped and senders return 0 at once.
    void Close() { closing_ = true; }

  private:
    MessageHandler onMessage_;
    TimerHandler onTimer_;
    std::function<void()> onHide_;
    std::atomic<bool> closing_{false};
};

}  // namespace tarnix
