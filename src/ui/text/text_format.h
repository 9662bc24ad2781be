// Formatting of language texts that carry one placeholder. The texts come from files that
// translators write, so exactly one placeholder of the expected kind is expanded and every other
// '%' sequence is shown as it stands ("%%" shows as "%"): a typo can never read memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnix {

// Expands the first of %d, %i, %u, %ld, %li, %lu with `number`.
std::string FormatWithNumber(std::string_view format, std::int64_t number);

// Expands the first of %s, %ls, %S with `text`.
std::string FormatWithString(std::string_view format, std::string_view text);

}  // namespace tarnix
