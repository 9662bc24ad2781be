/*
 * Puts a number or a string into a text by copying the text piece by piece into a new string, in
 * one shared loop that is given the placeholders to look for.
 */
#include "ui/text/text_format.h"

#include <array>

namespace tarnix {
namespace {

constexpr std::array<std::string_view, 6> kNumberPlaceholders = {"%d",  "%i",  "%u",
                                                                 "%ld", "%li", "%lu"};
constexpr std::array<std::string_view, 3> kStringPlaceholders = {"%s", "%ls", "%S"};

template <std::size_t N>
std::string Expand(std::string_view format, const std::array<std::string_view, N>& placeholders,
                   std::string_view replacement) {
    std::string out;
    out.reserve(format.size() + replacement.size());
    bool expanded = false;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::string_view rest = format.substr(pos);
        // Tested before the placeholders, so that "%%d" gives "%d": copying the first '%' alone
        // would leave "%d" to be expanded.
        if (rest.starts_with("%%")) {
            out += '%';
            pos += 2;
            continue;
        }
        if (!expanded && rest.front() == '%') {
            for (std::string_view placeholder : placeholders) {
                if (rest.starts_with(placeholder)) {
                    out += replacement;
                    pos += placeholder.size();
                    expanded = true;
                    break;
                }
            }
            if (expanded) continue;
        }
        // A second placeholder, one of the other kind and a '%' at the end come here too: "%d of
        // %d" with 3 gives "3 of %d".
        out += format[pos++];
    }
    return out;
}

}  // namespace

std::string FormatWithNumber(std::string_view format, std::int64_t number) {
    return Expand(format, kNumberPlaceholders, std::to_string(number));
}

std::string FormatWithString(std::string_view format, std::string_view text) {
    return Expand(format, kStringPlaceholders, text);
}

}  // namespace tarnix
