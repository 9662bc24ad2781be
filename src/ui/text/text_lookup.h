// How the Qt-free core asks for a text in the user's current language.
#pragma once

#include <string>
#include <string_view>

namespace tarnix {

class TextLookup {
  public:
    virtual ~TextLookup() = default;
    // The text of `key` in the "TEXT" section of the current language's file, "#Error" when the
    // file, the section or the key is missing.
    virtual std::string Text(std::string_view key) const = 0;
};

}  // namespace tarnix
