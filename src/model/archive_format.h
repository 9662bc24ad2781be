// The archive file: one format for the working archive, .fwc backups and profile archives.
//   0       32      header
//   32      32      descriptor
//   64      32,768  assignment table (2048 records)
//   32,832  n x 32,512  macro records
//   ...     pool    the texts of launch and text keys, NUL-terminated UTF-16, in record order
// Everything here works on bytes and does no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/keyboard_config.h"

namespace tarnix {

inline constexpr std::size_t kArchiveBlockSize = sizeof(ArchiveBlock);
inline constexpr std::uint16_t kArchiveMagic = 0x4446;

// The header checks of a file from outside, in the order they are made.
enum class ArchiveCheck {
    Valid,
    TooShort,  // fewer bytes than the archive block
    Magic,
    HeaderSize,
    FixedValue3,
    FixedValue1,
    TotalSizeMinimum,
    RecordCount,
    MacroCount,
    Flag,
    SizeSum,
    Checksum,
};
const char* ArchiveCheckName(ArchiveCheck check);

// Sum of header bytes 0-30, modulo 256.
std::uint8_t ArchiveChecksum(const ArchiveHeader& header);
// Fills every header field for the given counts, flag 0, and the checksum.
void WriteArchiveHeader(ArchiveHeader& header, std::uint16_t macroCount, std::uint32_t poolSize);
// The descriptor a fresh archive and a keyboard snapshot carry.
std::array<std::uint8_t, 32> StandardDescriptor();

[[nodiscard]] ArchiveCheck CheckArchive(std::span<const std::uint8_t> bytes);

// The file's bytes: the header rewritten for the current counts, the texts packed into the pool
// and their offsets stored in the records' values (in `config` too).
std::vector<std::uint8_t> SerializeArchive(KeyboardConfig& config);

// The configuration a file holds, or nothing when any part lies outside the bytes: counts
// larger than the file, pool offsets outside the pool, texts not terminated inside it.
[[nodiscard]] std::unique_ptr<KeyboardConfig> ParseArchive(std::span<const std::uint8_t> bytes);

}  // namespace tarnix
