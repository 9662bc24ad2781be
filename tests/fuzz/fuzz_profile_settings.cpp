// A profile settings file's bytes through the reading of its numbers and colours: number lists
// read the same numbers however many are asked for, and a key colour written as the program
// writes it reads back to the same colour.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lighting/profile_settings.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"

namespace {

constexpr int kMostNumbers = 5;

void Require(bool condition) {
    if (!condition) std::abort();
}

// Asking for fewer numbers gives the first of the longer list.
void CheckNumberList(std::string_view text) {
    std::array<int, kMostNumbers> longest{};
    tarnix::ParseNumberList(text, longest.data(), kMostNumbers);
    for (int count = 0; count < kMostNumbers; ++count) {
        std::array<int, kMostNumbers> some{};
        some.fill(-7);
        tarnix::ParseNumberList(text, some.data(), count);
        for (int i = 0; i < count; ++i)
            Require(some[i] == longest[i]);
        for (int i = count; i < kMostNumbers; ++i)
            Require(some[i] == -7);
    }
}

std::string ColourWritten(tarnix::KeyColour key) {
    return std::to_string(key.colour & 0xFF) + "," + std::to_string(key.colour >> 8 & 0xFF) + "," +
           std::to_string(key.colour >> 16 & 0xFF) + (key.follow ? ",1" : ",0");
}

void CheckKeyColour(std::string_view text) {
    const tarnix::KeyColour key = tarnix::ParseKeyColour(text);
    Require(key.colour == tarnix::ParseColour(text));
    const tarnix::KeyColour reread = tarnix::ParseKeyColour(ColourWritten(key));
    Require(reread.colour == (key.colour & 0xFFFFFF) && reread.follow == key.follow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckNumberList(bytes);
    CheckKeyColour(bytes);

    const tarnix::FileRead file{tarnix::FileRead::Status::Ok, std::string(bytes)};
    for (std::string_view section : {"Mode0", "Mode2"}) {
        for (std::string_view key : {"0", "110", "jcolor", "color"}) {
            const std::optional<std::string> value = tarnix::CIniFile::ReadFrom(file, section, key);
            if (!value) continue;
            CheckNumberList(*value);
            CheckKeyColour(*value);
        }
    }
    return 0;
}
