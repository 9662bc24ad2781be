// The skin button: draws itself by copying its own rectangle out of one of the window's state
// surfaces, chosen by its state (disabled, toggle, pressed, hovered, selected, normal), and may
// draw its text over the picture, a colour (an outline over a translucent fill) instead of the
// picture, and a tooltip on hover. It is reached with Tab (a click does not take the focus), shows
// a focus mark while it has the keyboard focus, and Space or Enter clicks it; its tooltip is also
// what assistive technologies read as its description.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QTimer>
#include <array>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "ui/skin/outline_look.h"
#include "ui/skin/state_surfaces.h"

namespace tarnix {

class CPngButton : public QAbstractButton {
    Q_OBJECT

  public:
    // Text layout flags as the windows give them (centred = 1, right = 2, vertically centred =
    // 4, bottom = 8, word break = 16, single line = 32).
    struct TextStyle {
        bool drawText = false;
        int pointSize = 8;
        QString face = QStringLiteral("Tahoma Unicode MS");
        std::array<QColor, 5> colors{};  // in ButtonState order
        int format = 37;
    };
    // The palette every window uses: white, orange on hover and press, grey when disabled.
    static std::array<QColor, 5> StandardPalette();

    explicit CPngButton(QWidget* parent = nullptr);

    void SetSurfaces(const SurfaceSet& surfaces, QPoint source);
    void SetSurfaces(const SurfaceSet& surfaces);
    // Copies its own rectangle out of each of `surfaces` that its looks draw from (at its size and
    // source) into pictures of its own, so that the window may free the whole surfaces: from then
    // on, wherever a look names one of them, the copy is drawn. For a button that keeps its size
    // and source; a new source drops the copies.
    void KeepCutOuts(std::span<const QPixmap* const> surfaces);
    void SetToggleSurfaces(const QPixmap* off, const QPixmap* on, bool toggleMode, bool toggleOn);
    // The setters of the selected look and the outline repaint only when the picture changes.
    void SetSelected(bool selected);
    bool Selected() const { return selected_; }
    void SetOutline(bool outline, QColor color);
    // As SetOutline without asking for the repaint: true when the picture changed, and the
    // caller repaints the button's place (the lighting preview asks once for all its keys).
    [[nodiscard]] bool ChangeOutline(bool outline, QColor color);
    bool Outline() const { return outline_; }
    // Whether the button draws the window's background beneath itself, so that the skinned
    // window need not paint it first: while the outline is on, on a skinned window, over no
    // other widget of the window. The window is told whenever that or the button's place
    // changes.
    bool DrawsBackdrop() const { return drawsBackdrop_; }
    QColor OutlineColor() const { return outlineColor_; }
    void SetTextStyle(const TextStyle& style);
    void SetTextInsets(QMargins insets);
    void SetEscapement(int tenthsOfDegree, bool rotated);
    // The tooltip is also the accessible description.
    void SetToolTipText(const QString& text, bool activate);
    const QString& ToolTipText() const { return toolTip_; }
    // A button whose disabled look would otherwise be its normal picture (keys of the keyboard
    // picture) is drawn darkened while disabled, so that it does not look as if it took clicks.
    void SetDimmedWhenDisabled(bool dimmed);
    // Called after every draw with whether the normal surface was used.
    void SetAfterDraw(std::function<void(CPngButton&, bool usedNormal)> callback);

    // The state the next draw uses, by the rules above.
    ButtonState DrawState() const;
    bool MouseOver() const { return mouseOver_; }

    // The colour of the focus mark: the skin's accent, which stands out on its dark pictures.
    static QColor FocusMarkColour();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void DrawOutline(QPainter& painter) const;
    // The outline look with the window's background beneath it, over every pixel of the button.
    void DrawOpaqueOutline(QPainter& painter, const QRegion& region);
    // DrawOpaqueOutline's look made up straight on the surface the painter draws on, when that
    // is a picture the look may be written to: false where it is not.
    bool ComposeOntoSurface(QPainter& painter, const QRegion& region, const QImage& backdrop,
                            const QRect& pixels, int ratio);
    // Draws the outline opaque when it is on and nothing of the window but its background lies
    // beneath the button.
    void ChooseOutlineOpacity();
    bool LiesOverSibling() const;
    // Tells the skinned window that the part it leaves to the button may have changed.
    void BackdropChanged();
    void DrawText(QPainter& painter, QColor color);
    // The part of `surface` this button draws: its own copy, or the surface with the source.
    std::pair<const QPixmap*, QPoint> DrawnPart(const QPixmap* surface) const;
    void ShowToolTip();

    SurfaceSet surfaces_{};
    QPoint source_{1, 1};
    std::vector<std::pair<const QPixmap*, QPixmap>> cutOuts_;  // by the surface they came from
    std::array<const QPixmap*, 2> toggleSurfaces_{};
    bool toggleMode_ = false;
    bool toggleOn_ = false;
    bool selected_ = false;
    bool mouseOver_ = false;
    bool outline_ = false;
    bool dimmedWhenDisabled_ = false;
    QColor outlineColor_;
    OutlineLook outlineLook_;
    bool drawsBackdrop_ = false;
    TextStyle style_;
    QMargins insets_;
    int escapement_ = 0;
    bool rotated_ = false;
    QString toolTip_;
    bool toolTipActive_ = false;
    QTimer toolTipTimer_;
    std::function<void(CPngButton&, bool)> afterDraw_;
};

}  // namespace tarnix
