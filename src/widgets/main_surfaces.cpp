/*
 * Fills the four state pictures from one skin folder through a table that pairs each member with
 * its file name.
 */
#include "widgets/main_surfaces.h"

#include <QString>
#include <utility>

#include "ui/skin/state_surfaces.h"

namespace tarnix {

MainSurfaces MainSurfaces::Load(const std::string& skinFolder, QSize clientSize) {
    MainSurfaces surfaces;
    const std::pair<QPixmap*, const char*> pictures[] = {{&surfaces.normal, "main_normal.jpg"},
                                                         {&surfaces.over, "main_over.jpg"},
                                                         {&surfaces.down, "main_down.jpg"},
                                                         {&surfaces.disabled, "main_disable.jpg"}};
    // Folder and name are joined as they are: "skin/" gives "skin/main_over.jpg", but "skin" would
    // give "skinmain_over.jpg".
    for (const auto& [surface, name] : pictures)
        *surface = LoadStateSurface(QString::fromStdString(skinFolder + name), clientSize);
    return surfaces;
}

}  // namespace tarnix
