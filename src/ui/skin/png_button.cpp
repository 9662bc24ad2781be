#include "ui/skin/png_button.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/skin/base_dialog.h"
#include "ui/skin/device_bands.h"
#include "ui/skin/focus_mark.h"
#include "ui/skin/png_button_accessible.h"
#include "ui/skin/skin_image.h"

namespace tarnix {

namespace {

constexpr int kToolTipDelayMs = 300;
// Laid over a disabled button that is dimmed: dark enough that its picture reads as out of use,
// light enough that the key stays recognisable in the keyboard picture.
constexpr QColor kDisabledShade(0, 0, 0, 160);

Qt::Alignment AlignmentOf(int format) {
    Qt::Alignment alignment = (format & 1) != 0   ? Qt::AlignHCenter
                              : (format & 2) != 0 ? Qt::AlignRight
                                                  : Qt::AlignLeft;
    if ((format & 32) != 0) {
        alignment |= (format & 4) != 0   ? Qt::AlignVCenter
                     : (format & 8) != 0 ? Qt::AlignBottom
                                         : Qt::AlignTop;
    } else {
        alignment |= Qt::AlignTop;
    }
    return alignment;
}

}  // namespace

std::array<QColor, 5> CPngButton::StandardPalette() {
    return {QColor(255, 255, 255), QColor(255, 130, 0), QColor(255, 155, 4), QColor(127, 127, 127),
            QColor(255, 255, 255)};
}

CPngButton::CPngButton(QWidget* parent) : QAbstractButton(parent) {
    InstallPngButtonAccessibility();
    setAttribute(Qt::WA_Hover);
    // Tab reaches it; a click does not move the focus, so the mark shows only for the keyboard.
    setFocusPolicy(Qt::TabFocus);
    toolTipTimer_.setSingleShot(true);
    toolTipTimer_.setInterval(kToolTipDelayMs);
    connect(&toolTipTimer_, &QTimer::timeout, this, &CPngButton::ShowToolTip);
}

void CPngButton::SetSurfaces(const SurfaceSet& surfaces, QPoint source) {
    if (source != source_) cutOuts_.clear();  // cut at the old source
    surfaces_ = surfaces;
    source_ = source;
    update();
}

void CPngButton::SetSurfaces(const SurfaceSet& surfaces) {
    surfaces_ = surfaces;
    update();
}

void CPngButton::KeepCutOuts(std::span<const QPixmap* const> surfaces) {
    cutOuts_.clear();
    // Skins are made for a source one pixel up and to the left of the given position.
    const QRect part(source_ - QPoint(1, 1), size());
    for (const QPixmap* surface : surfaces) {
        const bool drawn =
            std::find(surfaces_.begin(), surfaces_.end(), surface) != surfaces_.end();
        if (drawn && surface != nullptr && !surface->isNull())
            cutOuts_.emplace_back(surface, CutOut(*surface, part));
    }
}

std::pair<const QPixmap*, QPoint> CPngButton::DrawnPart(const QPixmap* surface) const {
    for (const auto& [from, copy] : cutOuts_) {
        if (from == surface) return {&copy, QPoint(0, 0)};
    }
    return {surface, source_ - QPoint(1, 1)};
}

void CPngButton::SetToggleSurfaces(const QPixmap* off, const QPixmap* on, bool toggleMode,
                                   bool toggleOn) {
    toggleSurfaces_ = {off, on};
    toggleMode_ = toggleMode;
    toggleOn_ = toggleOn;
    update();
}

void CPngButton::SetSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void CPngButton::SetOutline(bool outline, QColor color) {
    if (ChangeOutline(outline, color)) update();
}

bool CPngButton::ChangeOutline(bool outline, QColor color) {
    // The lighting preview sets every key's outline 20 times a second: only a button whose
    // picture changes is repainted. An outline that is off draws no colour.
    const bool changed = outline != outline_ || (outline && color != outlineColor_);
    const bool switched = outline != outline_;
    outline_ = outline;
    outlineColor_ = color;
    if (switched) ChooseOutlineOpacity();
    return changed;
}

void CPngButton::ChooseOutlineOpacity() {
    const bool opaque =
        outline_ && qobject_cast<CBaseDialog*>(parentWidget()) != nullptr && !LiesOverSibling();
    if (!opaque) outlineLook_.Clear();
    if (opaque == drawsBackdrop_) return;
    drawsBackdrop_ = opaque;
    if (auto* window = qobject_cast<CBaseDialog*>(parentWidget())) window->ChildBackdropsChanged();
}

void CPngButton::BackdropChanged() {
    if (!drawsBackdrop_) return;
    if (auto* window = qobject_cast<CBaseDialog*>(parentWidget())) window->ChildBackdropsChanged();
}

bool CPngButton::LiesOverSibling() const {
    // Widgets made earlier lie beneath: drawn opaque, the button would hide where they show
    // through its translucent fill.
    for (const QObject* child : parentWidget()->children()) {
        if (child == this) return false;
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling != nullptr && !sibling->isHidden() &&
            sibling->geometry().intersects(geometry()))
            return true;
    }
    return false;
}

void CPngButton::SetTextStyle(const TextStyle& style) {
    style_ = style;
    update();
}

void CPngButton::SetTextInsets(QMargins insets) {
    insets_ = insets;
    update();
}

void CPngButton::SetEscapement(int tenthsOfDegree, bool rotated) {
    escapement_ = tenthsOfDegree;
    rotated_ = rotated;
    update();
}

void CPngButton::SetToolTipText(const QString& text, bool activate) {
    toolTip_ = text;
    toolTipActive_ = activate;
    setAccessibleDescription(text);
}

void CPngButton::SetDimmedWhenDisabled(bool dimmed) {
    dimmedWhenDisabled_ = dimmed;
    update();
}

void CPngButton::SetAfterDraw(std::function<void(CPngButton&, bool)> callback) {
    afterDraw_ = std::move(callback);
    update();
}

ButtonState CPngButton::DrawState() const {
    if (!isEnabled()) return ButtonState::Disabled;
    if (toggleMode_) return ButtonState::Normal;  // drawn from a toggle surface
    if (isDown()) return ButtonState::Down;
    if (mouseOver_) return ButtonState::Over;
    if (selected_) return ButtonState::Selected;
    return ButtonState::Normal;
}

void CPngButton::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const ButtonState state = DrawState();
    const QPixmap* surface = toggleMode_ && isEnabled() ? toggleSurfaces_[toggleOn_ ? 1 : 0]
                                                        : surfaces_[static_cast<int>(state)];
    if (outline_ && drawsBackdrop_) {
        DrawOpaqueOutline(painter, event->region());
    } else if (outline_) {
        DrawOutline(painter);
    } else if (surface != nullptr) {
        const auto [drawn, from] = DrawnPart(surface);
        DrawSkinPart(painter, rect(), *drawn, from);
    }
    if (style_.drawText) DrawText(painter, style_.colors[static_cast<int>(state)]);
    if (dimmedWhenDisabled_ && state == ButtonState::Disabled)
        painter.fillRect(rect(), kDisabledShade);
    if (hasFocus()) DrawFocusMark(painter, rect());
    painter.end();
    if (afterDraw_) afterDraw_(*this, surface == surfaces_[0] && !outline_);
}

bool CPngButton::ComposeOntoSurface(QPainter& painter, const QRegion& region,
                                    const QImage& backdrop, const QRect& pixels, int ratio) {
    // Made up straight on the window's surface when the whole button is being painted and lies
    // on the surface unscaled and unturned: no picture of the key is copied there afterwards.
    QPaintDevice* target = painter.paintEngine()->paintDevice();
    const QTransform& transform = painter.deviceTransform();
    if (target == nullptr || target->devType() != QInternal::Image ||
        transform.type() > QTransform::TxScale || !region.contains(rect()))
        return false;
    const QRectF place = transform.mapRect(QRectF(rect()));
    const QRect onSurface = place.toRect();
    auto& surface = *static_cast<QImage*>(target);
    // A surface shared with another picture would be copied first, and the copy drawn on.
    if (!surface.isDetached() || QRectF(onSurface) != place || onSurface.size() != pixels.size() ||
        !surface.rect().contains(onSurface) || !OutlineLook::Handles(surface.format()))
        return false;
    outlineLook_.ComposeOnto(surface, onSurface.topLeft(), backdrop, pixels, kOutlinePen * ratio,
                             outlineColor_);
    return true;
}

void CPngButton::DrawOpaqueOutline(QPainter& painter, const QRegion& region) {
    // The window does not paint beneath the button: its background is drawn here.
    auto& window = static_cast<CBaseDialog&>(*parentWidget());
    const QImage& backdrop = window.BackgroundOnScreen();
    const qreal ratio = devicePixelRatioF();
    const QPaintDevice* target = painter.paintEngine()->paintDevice();
    const QImage::Format format = target != nullptr && target->devType() == QInternal::Image
                                      ? static_cast<const QImage*>(target)->format()
                                      : QImage::Format_Invalid;
    const int wholeRatio = qRound(ratio);
    const QRect pixels(pos() * wholeRatio, size() * wholeRatio);
    const bool composed = OutlineLook::Handles(format) && qFuzzyCompare(ratio, wholeRatio) &&
                          qFuzzyCompare(backdrop.devicePixelRatio(), ratio) &&
                          backdrop.rect().contains(pixels);
    if (composed && ComposeOntoSurface(painter, region, backdrop, pixels, wholeRatio)) return;
    if (composed) {
        const QImage& look =
            outlineLook_.Compose(backdrop, pixels, kOutlinePen * wholeRatio, outlineColor_, format);
        DrawInDeviceBands(rect(), ratio, [&](const QRect& band) {
            DrawSkinPart(painter, band, look, band.topLeft());
        });
        return;
    }
    // At a fractional pixel ratio, or on a surface of another format: as the window would.
    DrawInDeviceBands(rect(), ratio, [&](const QRect& band) {
        DrawSkinPart(painter, band, backdrop, band.topLeft() + pos());
    });
    DrawOutline(painter);
}

void CPngButton::DrawOutline(QPainter& painter) const {
    // The 2-pixel pen centred on the rectangle from (1, 1) to (width - 1, height - 1) covers the
    // button's outer two pixels. It is filled as four bands: the lighting preview repaints every
    // key's outline 20 times a second, and a stroked rectangle costs several times as much.
    constexpr int kPen = kOutlinePen;
    const int w = width();
    const int h = height();
    const int sideHeight = std::max(0, h - 2 * kPen);
    // A thin outline alone is hard to tell apart on a small key: the inside takes the colour
    // too, translucent so that the key's legend in the picture beneath stays readable.
    constexpr int kFillAlpha = kOutlineFillAlpha;
    QColor fill = outlineColor_;
    fill.setAlpha(kFillAlpha);
    DrawInDeviceBands(QRect(kPen, kPen, std::max(0, w - 2 * kPen), sideHeight), devicePixelRatioF(),
                      [&](const QRect& band) { painter.fillRect(band, fill); });
    painter.fillRect(QRect(0, 0, w, kPen), outlineColor_);
    painter.fillRect(QRect(0, h - kPen, w, kPen), outlineColor_);
    painter.fillRect(QRect(0, kPen, kPen, sideHeight), outlineColor_);
    painter.fillRect(QRect(w - kPen, kPen, kPen, sideHeight), outlineColor_);
}

QColor CPngButton::FocusMarkColour() {
    return tarnix::FocusMarkColour();
}

void CPngButton::DrawText(QPainter& painter, QColor color) {
    QFont font(style_.face);
    font.setPixelSize(std::max(1, qRound(style_.pointSize * logicalDpiY() / 72.0)));
    font.setWeight(rotated_ ? QFont::Black : QFont::Normal);
    painter.setFont(font);
    painter.setPen(color);
    QRect area = rect().marginsRemoved(insets_);
    if (!rotated_) {
        Qt::Alignment alignment = AlignmentOf(style_.format);
        const int flags = static_cast<int>(alignment) |
                          ((style_.format & 16) != 0 ? Qt::TextWordWrap : Qt::TextSingleLine);
        painter.drawText(area, flags, text());
        return;
    }
    // Rotated text is centred by its rotated extent.
    const QFontMetrics metrics(font);
    const double angle = escapement_ / 10.0 * std::numbers::pi / 180.0;
    const int w = metrics.horizontalAdvance(text());
    const int h = metrics.height();
    const int x = static_cast<int>(w * std::cos(angle));
    const int y = static_cast<int>(w * std::sin(angle));
    int left = area.left();
    int bottom = area.bottom();
    if (x < area.width())
        left += (area.width() - x) / 2 - static_cast<int>(h * std::sin(angle) / 2);
    if (y < area.height()) {
        bottom -= (area.height() - y) / 2 - static_cast<int>(h * std::cos(angle) / 2);
    }
    painter.save();
    painter.translate(left, bottom);
    painter.rotate(-escapement_ / 10.0);
    painter.drawText(QPoint(0, -metrics.descent()), text());
    painter.restore();
}

void CPngButton::enterEvent(QEnterEvent* event) {
    mouseOver_ = true;
    if (toolTipActive_ && !toolTip_.isEmpty()) toolTipTimer_.start();
    update();
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    mouseOver_ = false;
    toolTipTimer_.stop();
    QToolTip::hideText();
    update();
    QAbstractButton::leaveEvent(event);
}

void CPngButton::hideEvent(QHideEvent* event) {
    // A window that closes under the mouse sends its buttons no leave: without this, the button
    // the mouse last rested on would still look hovered when the window opens again elsewhere.
    mouseOver_ = false;
    toolTipTimer_.stop();
    outlineLook_.Clear();  // made again when the window shows
    BackdropChanged();
    QAbstractButton::hideEvent(event);
}

void CPngButton::showEvent(QShowEvent* event) {
    BackdropChanged();
    QAbstractButton::showEvent(event);
}

void CPngButton::moveEvent(QMoveEvent* event) {
    BackdropChanged();
    QAbstractButton::moveEvent(event);
}

void CPngButton::resizeEvent(QResizeEvent* event) {
    BackdropChanged();
    QAbstractButton::resizeEvent(event);
}

bool CPngButton::event(QEvent* event) {
    // Tooltips come from our own 300 ms timer, not from Qt's default delay.
    if (event->type() == QEvent::ToolTip) return true;
    return QAbstractButton::event(event);
}

void CPngButton::keyPressEvent(QKeyEvent* event) {
    // Space clicks as every button does (on its release); Enter clicks at once.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CPngButton::ShowToolTip() {
    if (mouseOver_ && toolTipActive_) {
        QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip_, this);
    }
}

}  // namespace tarnix
