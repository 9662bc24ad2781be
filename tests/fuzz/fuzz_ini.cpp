// The INI reader on arbitrary bytes: parsing, lookups and a write must never crash, and a value
// written must read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_document.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tarnix::IniDocument document = tarnix::IniDocument::Parse(bytes);
    for (std::string_view section : {"TEXT", "LIGHT", "BUTTONINFO", ""}) {
        for (std::string_view key : {"MAIN_CAPTION", "1", "KEY_01E", ""}) {
            if (auto value = document.Find(section, key)) (void)tarnix::SanitizeUtf8(*value);
        }
    }
    document.Set("Fuzz", "Written", "value 1");
    const tarnix::IniDocument reread = tarnix::IniDocument::Parse(document.Serialize());
    const auto value = reread.Find("fuzz", "written");
    if (!value || *value != "value 1") std::abort();
    return 0;
}
