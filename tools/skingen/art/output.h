// Writing the skin's files: pictures in fixed formats and settings, byte for byte the same on
// every run, and the review sheets that show each window's states side by side.
#pragma once

#include <QImage>
#include <QString>
#include <string>
#include <vector>

namespace tarnix::skingen {

class SkinOutput {
  public:
    // The application icon's pictures go to iconFolder/hicolor/NxN/apps/.
    SkinOutput(QString skinFolder, QString previewFolder, QString iconFolder);

    // False once any write failed; each failure is reported on stderr.
    bool Ok() const { return ok_; }

    // A picture whose device pixel ratio is above 1 is written under its scaled name
    // ("name@2x.jpg"), beside the 1× picture of `name`.
    void Jpeg(const QString& name, const QImage& image);  // quality 95
    void Bitmap(const QString& name, const QImage& image);
    void Png(const QString& name, const QImage& image);
    void Text(const QString& name, const std::string& text);
    void Preview(const QString& name, const QImage& image);
    // One size of the application icon, as the icon theme names it.
    void ThemeIcon(const QString& name, const QImage& image);

  private:
    bool Save(const QString& path, const QImage& image, const char* format, int quality);

    QString skins_;
    QString previews_;
    QString icons_;
    bool ok_ = true;
};

// A state picture: the window's look moved one unit up and left, as buttons copy their
// rectangle from one pixel up and left of their place (two pixels of a picture at scale 2).
QImage StatePicture(const QImage& look);

// The looks side by side, each captioned and cut to the window's shape, for review.
QImage PreviewSheet(const std::vector<std::pair<QString, QImage>>& looks, const QImage& shape,
                    int columns);

// Small pictures laid out in a grid with their names, for review.
QImage PictureSheet(const std::vector<std::pair<QString, QImage>>& pictures, int columns);

}  // namespace tarnix::skingen
