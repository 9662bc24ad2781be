// The checks a window description must pass before anything is written: every key the program
// reads has a rectangle, every rectangle lies inside its window (or its picture), no key is
// unknown to the program, and controls overlap only where the description says they may.
#pragma once

#include <string>
#include <vector>

#include "layout/skin_layout.h"
#include "ui/skin/skin_keys.h"

namespace tarnix::skingen {

// One message per problem, each naming the layout file and the key; empty when all is well.
std::vector<std::string> CheckLayout(const WindowLayout& layout,
                                     const std::vector<SkinKey>& programKeys);

}  // namespace tarnix::skingen
