// The working configuration the editors change: the archive block (archive header, descriptor
// and assignment table, laid out exactly as the start of an archive file), the macro list, and
// the texts of launch-program and text-block keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "model/key_assignment.h"
#include "model/macro.h"

namespace tarnix {

struct ArchiveHeader {
    std::uint16_t magic = 0;
    std::uint16_t headerSize = 0;
    std::uint16_t fixed3 = 0;
    std::uint16_t fixed1 = 0;
    std::uint32_t totalSize = 0;
    std::uint16_t recordCount = 0;
    std::uint16_t macroCount = 0;
    std::uint32_t poolSize = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    std::uint16_t reserved3 = 0;
    std::uint8_t flag = 0;
    std::uint8_t checksum = 0;
};
static_assert(sizeof(ArchiveHeader) == 32);

struct ArchiveBlock {
    ArchiveHeader header;
    std::array<std::uint8_t, 32> descriptor{};
    AssignmentTable table{};
};
static_assert(sizeof(ArchiveBlock) == 32832);

// The text of one record; a slot in use holds a string (possibly empty) and counts its UTF-16
// size with the terminator.
struct TextSlot {
    bool used = false;
    std::u16string text;
    std::size_t SizeBytes() const { return used ? 2 * text.size() + 2 : 0; }
};

struct KeyboardConfig {
    ArchiveBlock block;
    MacroList macros;
    std::array<TextSlot, kAssignmentRecords> texts;

    std::size_t TextBytes() const;
    AssignmentTable& Table() { return block.table; }
    const AssignmentTable& Table() const { return block.table; }
};

// A configuration with a fresh archive block (no macros, no texts, the table reset).
std::unique_ptr<KeyboardConfig> FreshConfig();

}  // namespace tarnix
