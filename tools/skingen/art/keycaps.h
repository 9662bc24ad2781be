// One keycap of the keyboard picture in each of its looks.
#pragma once

#include <QPainter>

#include "layout/key_legends.h"
#include "layout/keyboard_geometry.h"

namespace tarnix::skingen {

enum class CapLook {
    Normal,
    Over,
    Down,
    Assigned,  // the key does something else in the active profile
    Unlit,     // lighting view: the cap before the preview colours it
    Lit,       // lighting view: the cap lit from below
};

void DrawKeyCap(QPainter& painter, const KeyCap& cap, const KeyLegend& legend, CapLook look);

}  // namespace tarnix::skingen
