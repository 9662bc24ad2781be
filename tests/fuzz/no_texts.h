// The language texts of a fuzz run: every key is missing, so that no file is read.
#pragma once

#include <string>
#include <string_view>

#include "ui/text/text_lookup.h"

namespace tarnix::fuzzing {

class NoTexts final : public TextLookup {
  public:
    std::string Text(std::string_view) const override { return "#Error"; }
};

}  // namespace tarnix::fuzzing
