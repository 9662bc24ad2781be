// The turning busy picture shown while Apply writes: ten frames of the skin, 50 ms each, shown
// a little longer than the work so that a quick write still shows.
#pragma once

#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>

namespace tarnix {

class BusyPicture : public QLabel {
  public:
    // `frame` gives the picture of frame 1-10.
    BusyPicture(std::function<QPixmap(int frame)> frame, QWidget* parent);

    void Begin();
    // Hides the picture shortly unless `stillBusy` says the work went on meanwhile.
    void EndSoon(std::function<bool()> stillBusy);

  private:
    std::function<QPixmap(int)> frame_;
    QTimer turn_;
    int current_ = 0;
};

}  // namespace tarnix
