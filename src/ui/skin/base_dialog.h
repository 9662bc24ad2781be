// The skinned window: no frame, the background picture as its face, its shape cut from the shape
// picture (white is outside), dragged by its own surface. Every window of the program but the
// About box derives from it and places its controls after InitSkin.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <string>

#include "platform/ini_file.h"

namespace tarnix {

class CBaseDialog : public QDialog {
    Q_OBJECT

  public:
    // What happens when a background or shape picture cannot be loaded: by default one line on
    // standard error naming the file, and the program ends with exit code 0.
    using SkinFailure = std::function<void(const std::string& file)>;
    static void SetSkinFailureHandler(SkinFailure handler);

    CBaseDialog(int resourceId, QWidget* parent, std::string layoutPath, std::string skinFolder);

    int ResourceId() const { return resourceId_; }
    const CIniFile& Layout() const { return layout_; }
    const std::string& SkinFolder() const { return skinFolder_; }
    // A file of the skin folder.
    QString SkinFile(const std::string& name) const;
    // The background at the screen's pixel ratio, as the window paints it (null when it cannot
    // be loaded). Buttons that draw themselves opaque draw their part of it.
    const QImage& BackgroundOnScreen();
    // A child button that draws the background beneath itself (CPngButton::DrawsBackdrop) says
    // so whenever that or its place changes: the window does not paint there.
    void ChildBackdropsChanged() { childBackdropsKnown_ = false; }

  protected:
    // Reads SCREEN/Main and SCREEN/Mask, sizes the window to the background (decoded when first
    // painted), cuts its shape from the mask and hides it. False (after the failure handler ran)
    // when a picture could not be read.
    bool InitSkin();
    // A state picture that the window cannot do without, as a surface; when it cannot be
    // loaded the failure handler runs (the program ends) and the result is false.
    bool LoadRequiredSurface(const std::string& name, QPixmap& surface);

    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    bool LoadPicture(const std::string& name, QImage& picture);
    // The size of a picture from its header; the failure handler runs when it cannot be read.
    bool PictureSize(const std::string& name, QSize& size);
    const QImage& Background();
    // Where the shown child buttons draw the background themselves.
    const QRegion& ChildBackdrops();

    const int resourceId_;
    const std::string skinFolder_;
    CIniFile layout_;
    QString backgroundPath_;
    QImage background_;
    bool backgroundDecoded_ = false;
    QRegion childBackdrops_;
    bool childBackdropsKnown_ = false;
    bool applyingSkin_ = false;
    QPoint dragOffset_;
    bool dragging_ = false;
};

// The window shape of a picture: every pixel that is not pure white.
QRegion ShapeFromPicture(const QImage& picture);

}  // namespace tarnix
