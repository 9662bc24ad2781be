#include "app/dark_theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace tarnix {

void ApplyDarkTheme(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor window(30, 32, 37);
    const QColor base(22, 24, 28);
    const QColor text(220, 222, 226);
    const QColor accent(255, 138, 31);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(40, 43, 50));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::PlaceholderText, QColor(120, 124, 132));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 112, 118));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 112, 118));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 112, 118));
    app.setPalette(palette);
}

}  // namespace tarnix
