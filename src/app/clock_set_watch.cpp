/*
 * Keeps one timer on the real-time clock armed far in the future, so that setting the clock
 * cancels it and wakes OnReadable through a socket notifier.
 */
#include "app/clock_set_watch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <limits>

namespace tarnix {

ClockSetWatch::ClockSetWatch(std::function<void()> onSet, QObject* parent)
    : QObject(parent), onSet_(std::move(onSet)) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) return;
    Arm();
    auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ClockSetWatch::OnReadable);
}

ClockSetWatch::~ClockSetWatch() {
    Stop();
}

void ClockSetWatch::Stop() {
    // The notifiers go quiet before the descriptor is closed, since its number may be reused.
    for (QSocketNotifier* notifier : findChildren<QSocketNotifier*>())
        notifier->setEnabled(false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ClockSetWatch::Arm() {
    const itimerspec far{{0, 0}, {std::numeric_limits<time_t>::max() / 2, 0}};
    timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

void ClockSetWatch::OnReadable() {
    if (fd_ < 0) return;
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
        // Rearmed before the callback, so a clock change while onSet_ runs is noticed too.
        Arm();
        onSet_();
    }
}

}  // namespace tarnix
