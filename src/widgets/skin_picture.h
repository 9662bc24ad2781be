// A picture of the skin as a control: it shows its picture scaled to its size (nothing while it
// has none) and reports a click of the left mouse button.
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

  signals:
    // The left button was released over the picture.
    void Clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPixmap picture_;
};

}  // namespace tarnix
