#include "ui/skin/skin_rect.h"

#include <charconv>
#include <optional>

namespace tarnix {

namespace {

// No screen is larger than this; anything beyond is a damaged file, not a rectangle.
constexpr int kMaxCoordinate = 32767;

// One number as "%d" reads it: blanks, an optional sign, digits.
std::optional<int> TakeNumber(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < -kMaxCoordinate || value > kMaxCoordinate) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

SkinRect ParseSkinRect(std::string_view value) {
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> number = TakeNumber(value);
        if (!number) return {};
        numbers[i] = *number;
        if (i < 3) {
            if (value.empty() || value.front() != ',') return {};
            value.remove_prefix(1);
        }
    }
    if (numbers[2] < 0 || numbers[3] < 0) return {};
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

SkinRect ReadSkinRect(const CIniFile& layout, std::string_view section, std::string_view key) {
    return ParseSkinRect(layout.ReadString(section, key, "1,1,1,1,x"));
}

}  // namespace tarnix
