// A colour button: the button is a swatch of its colour. A click opens a choice under it: the
// automatic colour on top, forty standard colours ten to a row, and "other" for the full colour
// dialog. A choice closes it, shows the colour and reports it; Escape, a click elsewhere or a
// cancelled dialog choose nothing.
#pragma once

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <functional>

class QFrame;

namespace tarnix {

class ColourButton final : public QPushButton {
    Q_OBJECT

  public:
    static constexpr int kStandardColourCount = 40;
    static constexpr int kColoursPerRow = 10;
    // The standard colours in the order of the choice: row by row, left to right.
    static const std::array<QColor, kStandardColourCount>& StandardColours();

    explicit ColourButton(QWidget* parent = nullptr);

    // Shows `colour` without ColourPicked.
    void SetColour(const QColor& colour);
    QColor Colour() const { return colour_; }
    // The colour of the "Automatic" choice (black unless set).
    void SetAutomaticColour(const QColor& colour) { automatic_ = colour; }
    QColor AutomaticColour() const { return automatic_; }

    // The open choice, or null. Its buttons are named "automatic", "colour0" to "colour39" and
    // "other".
    QWidget* Popup() const;

    // The full colour dialog behind "other": given the current colour, it answers the chosen
    // colour, or an invalid colour when cancelled.
    std::function<QColor(const QColor& current, QWidget* parent)> chooseOther;

  signals:
    // The user chose `colour`; the button shows it already.
    void ColourPicked(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void OpenPopup();
    void ClosePopup();
    void Pick(const QColor& colour);
    void ChooseOther();

    QColor colour_{Qt::black};
    QColor automatic_{Qt::black};
    QPointer<QFrame> popup_;
};

}  // namespace tarnix
