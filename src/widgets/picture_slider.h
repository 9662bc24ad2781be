// A six-position slider (0 to 5) that skins may draw themselves: while the picture of the
// current position is set, the whole widget shows that picture (the skin draws the knob in it)
// instead of the style's slider, and a press or drag on it takes the position nearest to the
// pointer. Without pictures it is an ordinary slider.
#pragma once

#include <QPixmap>
#include <QSlider>
#include <array>

namespace tarnix {

class PictureSlider final : public QSlider {
    Q_OBJECT

  public:
    static constexpr int kPositions = 6;

    explicit PictureSlider(QWidget* parent = nullptr);

    // Picture n shows while the slider stands at position n; a null picture leaves that
    // position to the style.
    void SetPictures(std::array<QPixmap, kPositions> pictures);
    // Moves the slider without Moved.
    void SetPosition(int position);

  signals:
    // The user moved the slider to another position (mouse, wheel or keys).
    void Moved(int position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool ShowsPicture() const;
    // The position whose place on the picture lies nearest to `x`.
    int PositionAt(int x) const;

    std::array<QPixmap, kPositions> pictures_;
    bool placing_ = false;  // SetPosition is moving the slider
    bool dragging_ = false;
};

}  // namespace tarnix
