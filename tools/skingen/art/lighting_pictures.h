// The pictures of the lighting panel: switches, the two stepped sliders, direction, colour
// choice and tool pictures, and the frames of the busy indicator. Each is drawn on the surface
// it sits on, at the size of the control that shows it, at `scale` pixels per unit.
#pragma once

#include <QImage>
#include <QString>
#include <utility>
#include <vector>

namespace tarnix::skingen {

std::vector<std::pair<QString, QImage>> LightingPictures(int scale);

}  // namespace tarnix::skingen
