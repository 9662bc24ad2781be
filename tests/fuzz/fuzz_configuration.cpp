// Configuration texts from files people hand to tarnixctl, on any bytes: what parses formats into
// a text that parses again to the same text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "model/configuration_file.h"
#include "no_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarnix::fuzzing::NoTexts texts;
    tarnix::ConfigurationError error;
    const std::optional<tarnix::Configuration> configuration = tarnix::ParseConfiguration(
        std::string_view(reinterpret_cast<const char*>(data), size), texts, error);
    if (!configuration) {
        if (error.reason.empty()) std::abort();
        return 0;
    }
    const std::string text = tarnix::FormatConfiguration(*configuration);
    const std::optional<tarnix::Configuration> again =
        tarnix::ParseConfiguration(text, texts, error);
    if (!again || tarnix::FormatConfiguration(*again) != text) std::abort();
    return 0;
}
