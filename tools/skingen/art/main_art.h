// The main window's pictures: background, the four state pictures, the two lighting-view
// pictures and the arrow tiles of the top-row switch.
#pragma once

#include <QImage>
#include <QString>
#include <map>
#include <string>

#include "layout/key_legends.h"
#include "layout/skin_layout.h"
#include "layout/window_layouts.h"

namespace tarnix::skingen {

enum class MainPicture { Normal, Over, Down, Disable, Unlit, Lit };

struct MainArt {
    MainWindowParts parts;
    const WindowLayout* layout = nullptr;
    std::map<std::string, KeyLegend> legends;  // by layout key
    QString version;
};

// The window as it looks with every control in one state, unshifted, at `scale` pixels per unit.
QImage RenderMainWindow(const MainArt& art, MainPicture picture, int scale);

QImage RenderArrowTiles(int scale);

}  // namespace tarnix::skingen
