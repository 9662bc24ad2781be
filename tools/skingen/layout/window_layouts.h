// The four skinned windows: where every control sits. The art code draws into exactly these
// rectangles, and the layout files are written from them.
#pragma once

#include <string>

#include "layout/keyboard_geometry.h"
#include "layout/skin_layout.h"

namespace tarnix::skingen {

// The main window's regions, for the art that fills them.
struct MainWindowParts {
    int width = 1280;
    int height = 720;
    Rect titleBar;
    Rect lightingPanel;
    Rect bottomBar;
    KeyboardGeometry keyboard;
};

// The arrow pictures of the top-row switch: four tiles in one small picture.
struct ArrowTiles {
    int width = 0;
    int height = 0;
    Rect upLeft, downLeft, upRight, downRight;  // where each tile is drawn in the picture
};

MainWindowParts MainParts();
ArrowTiles MainArrowTiles();

WindowLayout MainWindowLayout(const std::string& link);
WindowLayout ProfileLayout();
WindowLayout CompositeLayout();
WindowLayout UpdateLayout();

// The key groups of the key assignment dialog's pages, for the art and the overlap rules.
std::vector<std::string> CompositeKeyPageKeys();
std::vector<std::string> CompositeMacroPageKeys();
std::vector<std::string> CompositeMediaPageKeys();
std::vector<std::string> CompositeFunctionPageKeys();

}  // namespace tarnix::skingen
