// The template every profile's per-key colour file starts from: ten named colour layouts that
// look good on this keyboard, each with a colour per key position, its base colour and its
// paint colour.
#pragma once

#include <string>

#include "layout/keyboard_geometry.h"

namespace tarnix::skingen {

inline constexpr int kTemplateLayoutCount = 10;

// The file's text, with CR LF line ends as the profile files are copied byte for byte.
std::string ColorTemplateText(const KeyboardGeometry& keyboard);

}  // namespace tarnix::skingen
