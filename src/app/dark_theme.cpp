#include "app/dark_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <utility>

namespace tarnix {

namespace {

// The skin's colours.
const QColor kWindow(30, 32, 37);
const QColor kBase(22, 24, 28);
const QColor kText(220, 222, 226);
const QColor kAccent(255, 138, 31);
const QColor kOnAccent(20, 20, 20);
// Grey text (disabled controls, the macro editor's key and direction columns): plainly greyer
// than the text, yet readable on the skin's near-black ground.
const QColor kGreyText(150, 154, 162);
const QColor kBoxEdge(138, 143, 153);
const QColor kBoxFill(35, 38, 45);

// Fusion, with check boxes that show on the dark ground: a grey-edged box when unticked, an
// orange box with a tick when ticked. Item views (the profile manager's list) use the same box.
class SkinStyle final : public QProxyStyle {
  public:
    SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) {
            DrawCheckBox(*option, *painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

  private:
    static void DrawCheckBox(const QStyleOption& option, QPainter& painter) {
        const int side = std::min({option.rect.width(), option.rect.height(), 16}) - 1;
        if (side < 4) return;
        QRectF box(0, 0, side, side);
        box.moveCenter(QRectF(option.rect).center());
        const bool ticked = (option.state & State_On) != 0;
        const bool partly = (option.state & State_NoChange) != 0;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const auto [edge, fill] = BoxColours(option.state);
        painter.setPen(QPen(edge, 1.2));
        painter.setBrush(fill);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        if (ticked || partly) DrawMark(box, ticked, painter);
        painter.restore();
    }

    // The box's edge and fill: orange when ticked (or partly), an orange edge under the mouse, a
    // grey edge otherwise; dimmer when disabled.
    static std::pair<QColor, QColor> BoxColours(State state) {
        const bool marked = (state & (State_On | State_NoChange)) != 0;
        const bool enabled = (state & State_Enabled) != 0;
        const bool hovered = enabled && (state & State_MouseOver) != 0;
        // On a selected row the ground is the accent itself: a dark edge keeps the box apart.
        const bool onAccent = (state & State_Selected) != 0;
        QColor edge = onAccent ? kOnAccent : marked || hovered ? kAccent : kBoxEdge;
        QColor fill = marked ? kAccent : kBoxFill;
        if (!enabled) return {edge.darker(170), fill.darker(170)};
        return {edge, fill};
    }

    // A tick, or a dash for a partly ticked box, in the dark colour drawn on the accent.
    static void DrawMark(const QRectF& box, bool ticked, QPainter& painter) {
        painter.setPen(QPen(kOnAccent, std::max(1.5, box.width() / 7.0), Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const auto at = [&](double x, double y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        if (!ticked) {
            painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
            return;
        }
        QPainterPath tick(at(0.24, 0.52));
        tick.lineTo(at(0.42, 0.70));
        tick.lineTo(at(0.76, 0.30));
        painter.drawPath(tick);
    }
};

// What the palette alone leaves to Fusion's own look: lists, their headings and scroll bars,
// edit fields and tooltips in the skin's colours. Lists take a font the size of the skin's own
// texts (their items are short names), and non-editable ones open as a scrolling list of at most
// their visible rows, not as a menu that may be as tall as the screen.
constexpr const char* kStyleSheet = R"(
QComboBox {
    font-family: "Arial Unicode MS";
    font-size: 9pt;
    color: #dcdee2;
    background: #23262d;
    border: 1px solid #3c404a;
    border-radius: 4px;
    padding: 1px 4px 1px 6px;
    combobox-popup: 0;
}
QComboBox:hover, QComboBox:focus { border-color: #ff8a1f; }
QComboBox:disabled { color: #969aa2; background: #1d1f24; border-color: #2c2f36; }
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 16px;
    border: none;
    background: transparent;
}
QComboBox::down-arrow { image: url(:/theme/list_arrow.png); width: 12px; height: 8px; }
QComboBox::down-arrow:disabled { image: url(:/theme/list_arrow_disabled.png); }
QComboBox QAbstractItemView {
    font-family: "Arial Unicode MS";
    font-size: 9pt;
    color: #dcdee2;
    background: #1d1f24;
    border: 1px solid #3c404a;
    outline: 0;
    selection-color: #141414;
    selection-background-color: #ff8a1f;
}
QComboBox QAbstractItemView::item { min-height: 18px; padding: 0 4px; }
QLineEdit {
    color: #dcdee2;
    background: #16181c;
    border: 1px solid #3c404a;
    border-radius: 4px;
    padding: 0 4px;
    selection-color: #141414;
    selection-background-color: #ff8a1f;
}
QLineEdit:focus { border-color: #ff8a1f; }
QLineEdit:disabled { color: #969aa2; border-color: #2c2f36; }
QTableView, QTreeView {
    color: #dcdee2;
    background: #16181c;
    border: 1px solid #2c2f36;
    gridline-color: #2a2d34;
    outline: 0;
    selection-color: #141414;
    selection-background-color: #ff8a1f;
}
QTreeView::item { min-height: 20px; }
QHeaderView { background: #23262d; }
QHeaderView::section {
    color: #dcdee2;
    background: #23262d;
    border: none;
    border-right: 1px solid #16181c;
    border-bottom: 1px solid #3c404a;
    padding: 2px 3px;
}
QScrollBar:vertical { background: #16181c; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: #16181c; height: 10px; margin: 0; border: none; }
QScrollBar::handle { background: #4a4f5a; border-radius: 3px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #ff8a1f; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QToolTip { color: #dcdee2; background: #16181c; border: 1px solid #3c404a; }
)";

}  // namespace

void ApplyDarkTheme(QApplication& app) {
    app.setStyle(new SkinStyle);
    QPalette palette;
    palette.setColor(QPalette::Window, kWindow);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::AlternateBase, kWindow);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::Button, QColor(40, 43, 50));
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::ToolTipBase, kBase);
    palette.setColor(QPalette::ToolTipText, kText);
    palette.setColor(QPalette::Highlight, kAccent);
    palette.setColor(QPalette::HighlightedText, kOnAccent);
    palette.setColor(QPalette::Link, kAccent);
    palette.setColor(QPalette::PlaceholderText, QColor(120, 124, 132));
    palette.setColor(QPalette::Disabled, QPalette::Text, kGreyText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kGreyText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kGreyText);
    app.setPalette(palette);
    app.setStyleSheet(QString::fromLatin1(kStyleSheet));
}

}  // namespace tarnix
