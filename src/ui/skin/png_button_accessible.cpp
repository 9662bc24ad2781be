/*
 * Connects skin buttons to Qt's accessibility framework. The installed factory is offered a class
 * name and an object, and answers for a skin button with an adapter over QAccessibleWidget. The
 * adapter reads the live button at each query and hands what it does not treat itself to the base
 * class.
 */
#include "ui/skin/png_button_accessible.h"

#include <QAccessibleWidget>

#include "ui/skin/png_button.h"

namespace tarnix {

namespace {

class AccessiblePngButton final : public QAccessibleWidget {
  public:
    explicit AccessiblePngButton(CPngButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        const CPngButton& button = Button();
        if (!button.accessibleName().isEmpty()) return button.accessibleName();
        QString name = button.text();
        name.remove(QLatin1Char('&'));  // a mnemonic mark is not read
        return name.isEmpty() ? button.ToolTipText() : name;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Follows the press being held down, not the button's toggle or selected look.
        state.pressed = Button().isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Button().isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        // Enabled is tested again here, since the button may have been disabled after its action
        // names were read.
        if (action == pressAction() && Button().isEnabled()) {
            Button().click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    CPngButton& Button() const { return *static_cast<CPngButton*>(widget()); }
};

QAccessibleInterface* DescribeSkinButton(const QString& className, QObject* object) {
    // Qt retries its factories with each base class name in turn, so null here just passes the
    // object on.
    if (className != QLatin1String(CPngButton::staticMetaObject.className())) return nullptr;
    auto* button = qobject_cast<CPngButton*>(object);
    return button == nullptr ? nullptr : new AccessiblePngButton(button);
}

}  // namespace

void InstallPngButtonAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&DescribeSkinButton);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace tarnix
