// Small text helpers shared by the command line and the control interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnix_sim {

// A non-negative number in decimal or with a 0x prefix in hexadecimal, at most `max`.
std::optional<std::uint64_t> ParseNumber(std::string_view text, std::uint64_t max = UINT64_MAX);

// The words of a line separated by spaces or tabs.
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace tarnix_sim
