// Tells when the system clock is set (not when it merely runs on), as the desktop announces a
// time change: the kernel ends a far-off real-time timer with ECANCELED, and the watch arms it
// again.
#pragma once

#include <QObject>
#include <functional>

namespace tarnix {

class ClockSetWatch : public QObject {
    Q_OBJECT

  public:
    // `onSet` runs on this object's thread each time the clock is set; without a timer from the
    // kernel the watch does nothing.
    ClockSetWatch(std::function<void()> onSet, QObject* parent);
    ~ClockSetWatch() override;
    ClockSetWatch(const ClockSetWatch&) = delete;
    ClockSetWatch& operator=(const ClockSetWatch&) = delete;

    // Stops watching and releases the timer.
    void Stop();

  private:
    void Arm();
    void OnReadable();

    std::function<void()> onSet_;
    int fd_ = -1;
};

}  // namespace tarnix
