#include "widgets/skin_picture.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/skin/focus_mark.h"

namespace tarnix {

namespace {

// A picture that takes clicks (and so the focus) is a button to assistive technologies, any other
// a graphic; its name is its own or its label's (the widget's default reads the label that names
// it as buddy).
class AccessibleSkinPicture final : public QAccessibleWidget {
  public:
    explicit AccessibleSkinPicture(SkinPicture* picture)
        : QAccessibleWidget(picture, QAccessible::Button) {}

    QAccessible::Role role() const override {
        return widget()->focusPolicy() == Qt::NoFocus ? QAccessible::Graphic : QAccessible::Button;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && widget()->isEnabled()) {
            static_cast<SkinPicture*>(widget())->Click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* DescribeSkinPicture(const QString& className, QObject* object) {
    if (className != QLatin1String(SkinPicture::staticMetaObject.className())) return nullptr;
    auto* picture = qobject_cast<SkinPicture*>(object);
    return picture == nullptr ? nullptr : new AccessibleSkinPicture(picture);
}

}  // namespace

SkinPicture::SkinPicture(QWidget* parent) : QWidget(parent) {
    static const bool described = [] {
        QAccessible::installFactory(&DescribeSkinPicture);
        return true;
    }();
    static_cast<void>(described);
}

void SkinPicture::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void SkinPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_.isNull()) {
        // A 2x picture on a screen at 150 % is scaled: smoothly, not by dropping pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), picture_);
    }
    if (hasFocus()) DrawFocusMark(painter, rect());
}

void SkinPicture::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (press && plain && !event->isAutoRepeat()) {
        event->accept();
        emit Clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The picture takes the press, so that the release comes to it too, wherever it happens.
void SkinPicture::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SkinPicture::mouseReleaseEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    if (left && rect().contains(event->position().toPoint())) emit Clicked();
    event->setAccepted(left);
}

}  // namespace tarnix
