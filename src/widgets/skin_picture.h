// A picture of the skin as a control: it shows its picture scaled to its size (nothing while it
// has none) and reports a click of the left mouse button. One that is given a focus policy (a
// picture that takes clicks) is reached by Tab, shows the focus mark and clicks on Space or
// Enter; assistive technologies see it as a button named by its accessible name or its label.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace tarnix {

class SkinPicture final : public QWidget {
    Q_OBJECT

  public:
    explicit SkinPicture(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

    // As a click of the mouse.
    void Click() { emit Clicked(); }

  signals:
    // The left button was released over the picture, or it was clicked by keyboard.
    void Clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPixmap picture_;
};

}  // namespace tarnix
