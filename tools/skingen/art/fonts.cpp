/*
 * Registers the two font files with Qt and keeps the family names Qt reports, from which SkinFont
 * builds its fonts. LoadSkinFonts has to succeed first, because until then the stored names are
 * empty.
 */
#include "art/fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cstdio>

namespace tarnix::skingen {
namespace {

QString& Family(bool bold) {
    static QString regular;
    static QString heavy;
    return bold ? heavy : regular;
}

bool LoadOne(const QString& path, bool bold) {
    const int id = QFontDatabase::addApplicationFont(path);
    // addApplicationFont returns -1 on failure, so a negative id is turned into an empty list
    // instead of being looked up.
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        std::fprintf(stderr, "skingen: cannot load the font %s\n", qPrintable(path));
        return false;
    }
    Family(bold) = families.front();
    return true;
}

}  // namespace

bool LoadSkinFonts(const QString& folder) {
    return LoadOne(folder + "/DejaVuSans.ttf", false) &&
           LoadOne(folder + "/DejaVuSans-Bold.ttf", true);
}

QFont SkinFont(int pixels, bool bold) {
    QFont font(Family(bold));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    font.setKerning(true);
    return font;
}

}  // namespace tarnix::skingen
