// Macro texts from files people hand to the program, on any bytes: what parses formats into a
// text that parses again to the same text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "model/macro_text.h"
#include "no_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarnix::fuzzing::NoTexts texts;
    tarnix::MacroTextError error;
    const std::optional<tarnix::MacroRecord> macro = tarnix::ParseMacroText(
        std::string_view(reinterpret_cast<const char*>(data), size), texts, error);
    if (!macro) {
        if (error.reason.empty()) std::abort();
        return 0;
    }
    const std::string text = tarnix::FormatMacroText(*macro);
    const std::optional<tarnix::MacroRecord> again = tarnix::ParseMacroText(text, texts, error);
    if (!again || tarnix::FormatMacroText(*again) != text) std::abort();
    return 0;
}
