/*
 * Writes pictures and text into three folders and composes the state pictures and review sheets.
 * The picture writers all end in Save, which differs per call only in path, format and quality. A
 * failure is printed and clears ok_, which is never set again, but later files are still tried; a
 * caller therefore makes its calls and asks Ok() at the end. The functions after the class only
 * build images and write nothing.
 */
#include "art/output.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>

#include "art/fonts.h"
#include "art/palette.h"
#include "ui/skin/skin_keys.h"

namespace tarnix::skingen {
namespace {

// A picture drawn at more than one pixel per unit goes beside its 1× picture under the name the
// program looks for.
QString FileOf(const QString& name, const QImage& image) {
    // The name depends on the image's device pixel ratio, not its size, so a scaled picture must
    // carry its ratio or it would overwrite the 1× file.
    const int scale = qRound(image.devicePixelRatio());
    return QString::fromStdString(SkinFileAtScale(name.toStdString(), scale));
}

}  // namespace

SkinOutput::SkinOutput(QString skinFolder, QString previewFolder, QString iconFolder)
    : skins_(std::move(skinFolder)),
      previews_(std::move(previewFolder)),
      icons_(std::move(iconFolder)) {
    // Reads the members, since the parameters have been moved from by now. All three folders are
    // tried even if one fails; mkpath also creates missing parents and succeeds for a folder that
    // exists.
    for (const QString& folder : {skins_, previews_, icons_}) {
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(folder));
            ok_ = false;
        }
    }
}

bool SkinOutput::Save(const QString& path, const QImage& image, const char* format, int quality) {
    QImageWriter writer(path, format);
    // A negative quality leaves the writer's default in place, which is what the bitmap and PNG
    // calls pass.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "skingen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        ok_ = false;
        return false;
    }
    return true;
}

void SkinOutput::Jpeg(const QString& name, const QImage& image) {
    Save(skins_ + "/" + FileOf(name, image), image, "jpeg", 95);
}

// Converted to three bytes per pixel first, so the file carries no alpha channel whatever format
// the picture was drawn in.
void SkinOutput::Bitmap(const QString& name, const QImage& image) {
    Save(skins_ + "/" + FileOf(name, image), image.convertToFormat(QImage::Format_RGB888), "bmp",
         -1);
}

void SkinOutput::Png(const QString& name, const QImage& image) {
    Save(skins_ + "/" + FileOf(name, image), image, "png", -1);
}

// The name is used as given, without the scaled form the skin files get.
void SkinOutput::Preview(const QString& name, const QImage& image) {
    Save(previews_ + "/" + name, image, "png", -1);
}

void SkinOutput::ThemeIcon(const QString& name, const QImage& image) {
    // Checked before the folder is made, because a null image has size 0 and would yield a folder
    // named 0x0.
    if (image.isNull()) {
        std::fprintf(stderr, "skingen: cannot draw the icon %s\n", qPrintable(name));
        ok_ = false;
        return;
    }
    // The folder follows the image's pixel size: a picture of 48 by 48 goes to hicolor/48x48/apps.
    const QString folder =
        QString("%1/hicolor/%2x%3/apps").arg(icons_).arg(image.width()).arg(image.height());
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(folder));
        ok_ = false;
        return;
    }
    Save(folder + "/" + name, image, "png", -1);
}

void SkinOutput::Text(const QString& name, const std::string& text) {
    QFile file(skins_ + "/" + name);
    // Opened without the text flag, so line endings reach the file exactly as the caller wrote
    // them. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size())) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file.fileName()));
        ok_ = false;
    }
}

QImage StatePicture(const QImage& look) {
    QImage picture(look.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(look.devicePixelRatio());  // the shift is one unit at any scale
    // The shift leaves the last row and column uncovered, so they must be filled first: a new
    // QImage holds uninitialised pixels. What was at unit (10, 10) of the look ends up at (9, 9),
    // and its first row and column are lost.
    picture.fill(palette::kWindow);
    QPainter painter(&picture);
    painter.drawImage(QPoint(-1, -1), look);
    return picture;
}

// Columns must be at least 1, as it is a divisor. Each look must be at least as large as the shape
// in pixels, because the cut below visits every pixel of the shape.
QImage PreviewSheet(const std::vector<std::pair<QString, QImage>>& looks, const QImage& shape,
                    int columns) {
    constexpr int kMargin = 24;
    constexpr int kCaption = 28;
    const QSize size = shape.size();
    // Rounds up so that a part-filled row still counts: 5 looks in 2 columns give (5 + 1) / 2 = 3
    // rows.
    const int rows = (static_cast<int>(looks.size()) + columns - 1) / columns;
    QImage sheet(kMargin + columns * (size.width() + kMargin),
                 kMargin + rows * (size.height() + kCaption + kMargin), QImage::Format_RGB32);
    sheet.fill(QColor(70, 74, 82));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const QPoint origin(kMargin + column * (size.width() + kMargin),
                            kMargin + row * (size.height() + kCaption + kMargin));
        painter.setFont(SkinFont(15, true));
        painter.setPen(QColor(235, 238, 243));
        painter.drawText(QRect(origin, QSize(size.width(), kCaption)), Qt::AlignLeft | Qt::AlignTop,
                         looks[i].first);
        // Each look as the window shows it, cut to the window's shape.
        QImage shown = looks[i].second.copy();
        // Only pure white is cut, which relies on a shape without blended edge pixels. Cut pixels
        // take the sheet's background colour, so the corners vanish into it. This works on a copy
        // and leaves the caller's look alone.
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                if (shape.pixel(x, y) == qRgb(255, 255, 255))
                    shown.setPixel(x, y, qRgb(70, 74, 82));
            }
        }
        painter.drawImage(origin + QPoint(0, kCaption), shown);
    }
    return sheet;
}

QImage PictureSheet(const std::vector<std::pair<QString, QImage>>& pictures, int columns) {
    constexpr int kCell = 140;
    constexpr int kRow = 100;
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    QImage sheet(columns * kCell + 16, rows * kRow + 16, QImage::Format_RGB32);
    sheet.fill(QColor(70, 74, 82));
    QPainter painter(&sheet);
    painter.setFont(SkinFont(11));
    painter.setPen(QColor(235, 238, 243));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // With 5 columns, picture 7 falls in column 2 of row 1, at (8 + 280, 8 + 100) = (288,
        // 108).
        const QPoint cell(8 + static_cast<int>(i) % columns * kCell,
                          8 + static_cast<int>(i) / columns * kRow);
        painter.drawText(QRect(cell, QSize(kCell - 8, 18)), Qt::AlignLeft, pictures[i].first);
        const QImage& picture = pictures[i].second;
        // Wider pictures shrink to 132 pixels and keep their proportions, so 8 pixels stay free
        // between cells; smaller ones are never enlarged. Below the name, 78 pixels of height
        // remain before the next row.
        const QImage shown = picture.width() > kCell - 8
                                 ? picture.scaledToWidth(kCell - 8, Qt::SmoothTransformation)
                                 : picture;
        painter.drawImage(cell + QPoint(0, 22), shown);
    }
    return sheet;
}

}  // namespace tarnix::skingen
