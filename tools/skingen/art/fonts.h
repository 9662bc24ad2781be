// The skin's fonts, loaded from fixed files so that the pictures come out the same on every
// machine, whatever its font configuration.
#pragma once

#include <QFont>
#include <QString>

namespace tarnix::skingen {

// Loads DejaVu Sans and DejaVu Sans Bold from `folder`; false (with a message on stderr) when
// either file can't be loaded.
bool LoadSkinFonts(const QString& folder);

// A font `pixels` high, regular or bold, without hinting or fallback fonts.
QFont SkinFont(int pixels, bool bold = false);

}  // namespace tarnix::skingen
