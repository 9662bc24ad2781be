// Key blocks read from the keyboard: the first byte picks the key count, the second where the
// rest is split into a default block and a key block (4 bytes a step), so both take any length.
#include <algorithm>
#include <cstdint>
#include <span>

#include "model/key_assignment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned keyCount = data[0];
    const std::size_t split = std::size_t{data[1]} * 4;
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    const auto defaults = rest.first(std::min(split, rest.size()));
    const auto block = rest.subspan(defaults.size());
    static tarnix::AssignmentTable table;
    tarnix::DecodeKeyBlock(tarnix::LayerOf(table, 1), block, defaults, keyCount);
    return 0;
}
