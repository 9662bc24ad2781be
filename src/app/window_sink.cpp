#include "app/window_sink.h"

#include <QMetaObject>
#include <QThread>
#include <memory>

#include "app/closing_wait.h"

namespace tarnix {

QtWindowSink::QtWindowSink(MessageHandler onMessage, TimerHandler onTimer,
                           std::function<void()> onHide)
    : onMessage_(std::move(onMessage)), onTimer_(std::move(onTimer)), onHide_(std::move(onHide)) {}

std::intptr_t QtWindowSink::SendMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    if (closing_) return 0;
    if (QThread::currentThread() == thread()) return onMessage_(message, wParam, lParam);
    auto answer = std::make_shared<std::promise<std::intptr_t>>();
    std::future<std::intptr_t> result = answer->get_future();
    QMetaObject::invokeMethod(this, [this, answer, message, wParam, lParam] {
        answer->set_value(closing_ ? 0 : onMessage_(message, wParam, lParam));
    });
    return WaitUnlessClosing(result, closing_).value_or(0);
}

void QtWindowSink::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (closing_) return;
    QMetaObject::invokeMethod(
        this,
        [this, message, wParam, lParam] {
            if (!closing_) onMessage_(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void QtWindowSink::SetTimer(unsigned timerId, unsigned periodMs) {
    if (closing_) return;
    QMetaObject::invokeMethod(this, [this, timerId, periodMs] {
        if (!closing_) onTimer_(timerId, periodMs);
    });
}

void QtWindowSink::HideWindow() {
    if (closing_) return;
    QMetaObject::invokeMethod(this, [this] {
        if (!closing_) onHide_();
    });
}

}  // namespace tarnix
