// The main window's four state pictures, decoded once. The skin buttons of every part draw from
// them; once every part is placed, each button keeps copies of its own rectangles and the pixels
// are freed, while the objects live on as the names of the looks (KeepCutOuts).
#pragma once

#include <QPixmap>
#include <QSize>
#include <string>

namespace tarnix {

struct MainSurfaces {
    QPixmap normal;
    QPixmap over;
    QPixmap down;
    QPixmap disabled;

    // Decodes "main_normal.jpg", "main_over.jpg", "main_down.jpg" and "main_disable.jpg" of
    // `skinFolder` (ending with '/') for a window of `clientSize`.
    static MainSurfaces Load(const std::string& skinFolder, QSize clientSize);
};

}  // namespace tarnix
