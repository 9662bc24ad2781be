// Macro images read from the keyboard, on any bytes; what decodes must build and decode again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/macro.h"
#include "ui/text/text_lookup.h"

namespace {
class PrefixText final : public tarnix::TextLookup {
  public:
    std::string Text(std::string_view) const override { return "Macro"; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PrefixText texts;
    const tarnix::MacroList macros = tarnix::DecodeMacroImage(std::span(data, size), texts);
    const std::vector<std::uint8_t> image = tarnix::BuildMacroImage(macros, true);
    if (image.size() <= 0xFFFF && tarnix::DecodeMacroImage(image, texts).size() != macros.size())
        std::abort();
    return 0;
}
