// A language file's bytes through the text lookups and the formatting of the texts they give: a
// translator's file, whatever it holds, yields texts of valid UTF-8 cut to 259 characters, and
// '%' sequences in a text expand at most the one placeholder, so no text can reach past the
// argument it is given.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "platform/text_encoding.h"
#include "ui/text/language.h"
#include "ui/text/text_format.h"

namespace {

constexpr std::string_view kFolder = "/fuzz/";

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsValidUtf8(std::string_view text) {
    return tarnix::SanitizeUtf8(text) == text;
}

std::size_t CodePoints(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// What formatting a text must keep: without a '%' the text stands as it is, at most one
// argument is put in, and valid UTF-8 stays valid.
void CheckFormatted(std::string_view format, std::string_view argument,
                    const std::string& formatted) {
    if (format.find('%') == std::string_view::npos) Require(formatted == format);
    Require(formatted.size() <= format.size() + argument.size());
    Require(IsValidUtf8(formatted));
}

void CheckText(const std::string& text) {
    Require(IsValidUtf8(text));
    Require(CodePoints(text) <= tarnix::CIniFile::kMaxValueChars);
    const std::int64_t number = std::numeric_limits<std::int64_t>::min();
    CheckFormatted(text, std::to_string(number), tarnix::FormatWithNumber(text, number));
    // An argument with '%' sequences of its own is put in as it stands, never expanded.
    constexpr std::string_view kArgument = "/home/j\xC3\xBCrgen/%s%d%%.fwc";
    CheckFormatted(text, kArgument, tarnix::FormatWithString(text, kArgument));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The lookups below name the row explicitly, so the stored choice is never read.
    static tarnix::SettingsStore store("/nonexistent/settings.ini");
    const tarnix::FileRead file{tarnix::FileRead::Status::Ok, std::string(bytes)};
    std::string asked;
    const tarnix::Language language(
        std::string(kFolder), store, [] { return std::uint16_t{1033}; },
        [&](const std::string& path) {
            asked = path;
            return file;
        });

    // Row 1 reads the German file; any index outside the table reads the first row's.
    const struct {
        int index;
        std::string_view key;
        std::string_view file;
    } texts[] = {{0, "UNKNOWN_KEY", "Lang0409.ini"},
                 {1, "PROFILE_FORMAT_ERROR", "Lang0407.ini"},
                 {-1, "ENGINSH_6", "Lang0409.ini"},
                 {2, "", "Lang0409.ini"}};
    for (const auto& text : texts) {
        CheckText(language.GetLangText(text.key, text.index));
        Require(asked == std::string(kFolder) + std::string(text.file));
    }
    CheckText(language.GetLangLightText("Color", 1));
    CheckText(language.GetLangModeText("15", 0));
    return 0;
}
