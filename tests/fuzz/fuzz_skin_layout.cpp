// A skin layout file's bytes through the reading of control rectangles: every rectangle is
// either the hidden default or one with coordinates a screen can hold and a size that is not
// negative, and writing it as "%d,%d,%d,%d" reads back to the same rectangle.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "ui/skin/skin_keys.h"
#include "ui/skin/skin_rect.h"

namespace {

constexpr int kMaxCoordinate = 32767;
constexpr std::size_t kKeysRead = 6;

void Require(bool condition) {
    if (!condition) std::abort();
}

bool InRange(int value) {
    return value >= -kMaxCoordinate && value <= kMaxCoordinate;
}

void CheckRect(const tarnix::SkinRect& rect) {
    if (rect == tarnix::SkinRect{}) return;
    Require(InRange(rect.left) && InRange(rect.top) && InRange(rect.width) && InRange(rect.height));
    Require(rect.width >= 0 && rect.height >= 0);
    const std::string written = std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                                std::to_string(rect.width) + "," + std::to_string(rect.height);
    Require(tarnix::ParseSkinRect(written) == rect);
}

// Rectangle keys the windows read, spread over every window and both rectangle sections.
std::vector<tarnix::SkinKey> KeysRead() {
    std::vector<tarnix::SkinKey> all;
    for (tarnix::SkinWindow window : tarnix::kSkinWindows) {
        for (tarnix::SkinKey& key : tarnix::SkinLayoutKeys(window)) {
            if (key.use != tarnix::SkinKeyUse::Setting) all.push_back(std::move(key));
        }
    }
    std::vector<tarnix::SkinKey> picked;
    const std::size_t step = all.size() / kKeysRead + 1;
    for (std::size_t i = 0; i < all.size(); i += step)
        picked.push_back(all[i]);
    for (const tarnix::SkinKey& key : all) {
        if (key.use == tarnix::SkinKeyUse::PicturePosition) {
            picked.push_back(key);
            break;
        }
    }
    return picked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const std::vector<tarnix::SkinKey> keys = KeysRead();

    CheckRect(tarnix::ParseSkinRect(bytes));
    const tarnix::FileRead layout{tarnix::FileRead::Status::Ok, std::string(bytes)};
    for (const tarnix::SkinKey& key : keys) {
        // A missing key gives the hidden default, as the windows read it.
        const auto value = tarnix::CIniFile::ReadFrom(layout, key.section, key.key);
        if (value) CheckRect(tarnix::ParseSkinRect(*value));
    }
    return 0;
}
