/*
 * Turns through the frames on a timer, from Begin until a delayed check finds the work over.
 */
#include "widgets/busy_picture.h"

namespace tarnix {

namespace {

constexpr int kFrames = 10;
constexpr int kFrameMs = 50;
constexpr int kLingerMs = 100;

}  // namespace

BusyPicture::BusyPicture(std::function<QPixmap(int frame)> frame, QWidget* parent)
    : QLabel(parent), frame_(std::move(frame)) {
    hide();
    turn_.setInterval(kFrameMs);
    connect(&turn_, &QTimer::timeout, this, [this] {
        // Runs from 1 to 10 and round again: 0 gives 1, 10 gives 1.
        current_ = current_ % kFrames + 1;
        setPixmap(frame_(current_));
    });
}

void BusyPicture::Begin() {
    show();
    turn_.start();
}

void BusyPicture::EndSoon(std::function<bool()> stillBusy) {
    QTimer::singleShot(kLingerMs, this, [this, stillBusy = std::move(stillBusy)] {
        // Asked only after the delay, so work begun meanwhile keeps the picture.
        if (stillBusy()) return;
        turn_.stop();
        hide();
    });
}

}  // namespace tarnix
