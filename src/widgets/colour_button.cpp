/*
 * Draws a button as a plain field of its colour and builds a fresh popup of choices at each click.
 * The automatic button and the swatches lead straight to Pick, which takes the colour over;
 * "other" runs the dialog function first and reaches Pick only with a valid colour. The popup
 * deletes itself on closing, so the button holds it by a QPointer, which turns null once it is
 * gone.
 */
#include "widgets/colour_button.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnix {

namespace {

constexpr int kSwatchSize = 16;

// A standard colour of the choice: a swatch, framed in the highlight colour under the mouse or
// with the focus.
class Swatch final : public QAbstractButton {
  public:
    Swatch(const QColor& colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
        setFixedSize(kSwatchSize, kSwatchSize);
        // Makes Qt repaint the swatch when the mouse enters or leaves; paintEvent reads
        // underMouse() only while it draws.
        setAttribute(Qt::WA_Hover);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
        const bool marked = underMouse() || hasFocus();
        painter.setPen(palette().color(marked ? QPalette::Highlight : QPalette::Dark));
        // With a thin pen drawRect reaches one pixel beyond the width and height it is given, so
        // 16 by 16 is cut to 15 by 15 to keep the right and bottom edges inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    QColor colour_;
};

QIcon SwatchIcon(const QColor& colour) {
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(colour);
    return QIcon(swatch);
}

}  // namespace

const std::array<QColor, ColourButton::kStandardColourCount>& ColourButton::StandardColours() {
    // Ten hues (red, orange, yellow, lime, green, cyan, azure, blue, violet, magenta) bright,
    // dark and pale, then ten greys from black to white.
    static constexpr std::array<QRgb, kStandardColourCount> kRgb = {
        0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00, 0x00FF00,
        0x00FFFF, 0x0080FF, 0x0000FF, 0x8000FF, 0xFF00FF,  // bright
        0x800000, 0x804000, 0x808000, 0x408000, 0x008000,
        0x008080, 0x004080, 0x000080, 0x400080, 0x800080,  // dark
        0xFF8080, 0xFFC080, 0xFFFF80, 0xC0FF80, 0x80FF80,
        0x80FFFF, 0x80C0FF, 0x8080FF, 0xC080FF, 0xFF80FF,  // pale
        0x000000, 0x1C1C1C, 0x393939, 0x555555, 0x717171,
        0x8E8E8E, 0xAAAAAA, 0xC6C6C6, 0xE3E3E3, 0xFFFFFF,  // grey
    };
    // Built at the first call and then shared, so the returned reference stays good for later
    // calls.
    static const std::array<QColor, kStandardColourCount> colours = [] {
        std::array<QColor, kStandardColourCount> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = QColor::fromRgb(kRgb[i]);
        return made;
    }();
    return colours;
}

ColourButton::ColourButton(QWidget* parent)
    : QPushButton(parent), chooseOther([](const QColor& current, QWidget* owner) {
          return QColorDialog::getColor(current, owner);
      }) {
    connect(this, &QPushButton::clicked, this, &ColourButton::OpenPopup);
}

void ColourButton::SetColour(const QColor& colour) {
    colour_ = colour;
    update();
}

QWidget* ColourButton::Popup() const {
    // After close() the popup lives on until the event loop deletes it; the visibility test keeps
    // it from being taken for an open one.
    return popup_ != nullptr && popup_->isVisible() ? popup_.data() : nullptr;
}

void ColourButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
    painter.setPen(palette().color(isDown() ? QPalette::Shadow : QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourButton::OpenPopup() {
    ClosePopup();
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* automatic = new QPushButton(SwatchIcon(automatic_), QStringLiteral("Automatic"), popup);
    automatic->setObjectName(QStringLiteral("automatic"));
    // Reads automatic_ at the click, while each swatch below keeps its own copy of its colour.
    connect(automatic, &QPushButton::clicked, this, [this] { Pick(automatic_); });
    layout->addWidget(automatic);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < kStandardColourCount; ++i) {
        const QColor colour = StandardColours()[static_cast<std::size_t>(i)];
        auto* swatch = new Swatch(colour, popup);
        swatch->setObjectName(QStringLiteral("colour%1").arg(i));
        connect(swatch, &QAbstractButton::clicked, this, [this, colour] { Pick(colour); });
        // Swatch 23 goes to row 2, column 3, both counted from 0.
        grid->addWidget(swatch, i / kColoursPerRow, i % kColoursPerRow);
    }
    layout->addLayout(grid);

    auto* other = new QPushButton(QStringLiteral("other"), popup);
    other->setObjectName(QStringLiteral("other"));
    connect(other, &QPushButton::clicked, this, &ColourButton::ChooseOther);
    layout->addWidget(other);

    popup->move(mapToGlobal(QPoint(0, height())));
    popup_ = popup;
    popup->show();
}

void ColourButton::ClosePopup() {
    if (popup_ != nullptr) popup_->close();  // deletes itself
}

void ColourButton::Pick(const QColor& colour) {
    ClosePopup();
    SetColour(colour);
    // Emitted last, so a receiver that reads Colour() gets the new colour and finds the popup
    // closed.
    emit ColourPicked(colour);
}

void ColourButton::ChooseOther() {
    // An open popup holds the mouse and the keyboard, so it goes before the dialog opens.
    ClosePopup();
    if (!chooseOther) return;
    // The dialog runs its own event loop, in which the button may go away.
    const QPointer<ColourButton> self(this);
    const QColor chosen = chooseOther(colour_, window());
    // self is tested first: when the button is gone, none of its members may be touched.
    if (self != nullptr && chosen.isValid()) Pick(chosen);
}

}  // namespace tarnix
