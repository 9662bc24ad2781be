/*
 * Converts between a KeyboardConfig and the flat bytes of an archive, and checks the header of
 * such bytes. Serializing writes the header, packs the texts and stores their offsets in the
 * records, and only then copies the block out, since the block holds both header and table.
 * Parsing goes the other way: block, macros, then each text through the offset in its record.
 * ExpectedTotal is the size rule shared by writer, checker and parser. CheckArchive compares the
 * header with constants and with itself, while ParseArchive tests only what it needs to stay
 * inside the bytes, so neither replaces the other.
 */
#include "model/archive_format.h"

#include <cstring>
#include <optional>

namespace tarnix {
namespace {

constexpr std::size_t kMacroRecordSize = sizeof(MacroRecord);
constexpr std::uint16_t kRecordCount = kAssignmentRecords;

// For these two types `value` is an offset into the text pool. In other records it means something
// else, such as a macro id, and must not be followed or overwritten as an offset.
bool CarriesText(const KeyAssignment& record) {
    return record.type == AssignLaunch || record.type == AssignText;
}

// The caller must have made sure that the bytes hold a whole header, as nothing is tested here.
// Copying avoids any demand on the alignment of the bytes.
ArchiveHeader HeaderOf(std::span<const std::uint8_t> bytes) {
    ArchiveHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

// Computed in 64 bits, so a pool size near the 32-bit limit cannot wrap round to a small total.
// With one macro and a 10-byte pool: 32,832 + 32,512 + 10 = 65,354.
std::uint64_t ExpectedTotal(const ArchiveHeader& header) {
    return kArchiveBlockSize + std::uint64_t{header.macroCount} * kMacroRecordSize +
           header.poolSize;
}

// The NUL-terminated UTF-16 text at `offset` (rounded down to even) of the pool, or nothing
// when it starts or ends outside the pool.
std::optional<std::u16string> TextAt(std::span<const std::uint8_t> pool, std::uint32_t offset) {
    std::u16string text;
    // A unit is read only when both its bytes are there: in a pool of 5 bytes the units at 0 and 2
    // are read and the last byte is not.
    for (std::size_t at = offset & ~std::uint32_t{1}; at + 1 < pool.size(); at += 2) {
        // Low byte first: the bytes 41 00 give u'A'.
        const auto unit = static_cast<char16_t>(pool[at] | pool[at + 1] << 8);
        if (unit == u'\0') return text;
        text += unit;
    }
    return std::nullopt;
}

}  // namespace

const char* ArchiveCheckName(ArchiveCheck check) {
    switch (check) {
        case ArchiveCheck::Valid:
            return "valid";
        case ArchiveCheck::TooShort:
            return "too short";
        case ArchiveCheck::Magic:
            return "magic";
        case ArchiveCheck::HeaderSize:
            return "header size";
        case ArchiveCheck::FixedValue3:
        case ArchiveCheck::FixedValue1:
            return "fixed values";
        case ArchiveCheck::TotalSizeMinimum:
            return "total size";
        case ArchiveCheck::RecordCount:
            return "record count";
        case ArchiveCheck::MacroCount:
            return "macro count";
        case ArchiveCheck::Flag:
            return "flag";
        case ArchiveCheck::SizeSum:
            return "size sum";
        case ArchiveCheck::Checksum:
            return "checksum";
    }
    // Reached only for a value that is none of the enumerators. The switch has no default label,
    // so compilers can warn when a new enumerator has no name here.
    return "unknown";
}

std::uint8_t ArchiveChecksum(const ArchiveHeader& header) {
    std::uint8_t bytes[sizeof header];
    std::memcpy(bytes, &header, sizeof header);
    unsigned sum = 0;
    // Stops one byte short of the end, so that the stored checksum does not count towards itself
    // and a finished header gives the same sum again.
    for (std::size_t i = 0; i + 1 < sizeof header; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

void WriteArchiveHeader(ArchiveHeader& header, std::uint16_t macroCount, std::uint32_t poolSize) {
    // The order matters: clearing comes first, the total needs both counts, and the checksum
    // covers every field set before it.
    header = {};
    header.magic = kArchiveMagic;
    header.headerSize = sizeof(ArchiveHeader);
    header.fixed3 = 3;
    header.fixed1 = 1;
    header.recordCount = kRecordCount;
    header.macroCount = macroCount;
    header.poolSize = poolSize;
    header.totalSize = static_cast<std::uint32_t>(ExpectedTotal(header));
    header.checksum = ArchiveChecksum(header);
}

std::array<std::uint8_t, 32> StandardDescriptor() {
    return {0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00,
            0x02, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x32, 0x00, 0x00, 0x4F, 0x1C,
            0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

ArchiveCheck CheckArchive(std::span<const std::uint8_t> bytes) {
    // Must come before HeaderOf, which reads without testing the length.
    if (bytes.size() < kArchiveBlockSize) return ArchiveCheck::TooShort;
    const ArchiveHeader h = HeaderOf(bytes);
    if (h.magic != kArchiveMagic) return ArchiveCheck::Magic;
    if (h.headerSize != sizeof(ArchiveHeader)) return ArchiveCheck::HeaderSize;
    if (h.fixed3 != 3) return ArchiveCheck::FixedValue3;
    if (h.fixed1 != 1) return ArchiveCheck::FixedValue1;
    if (h.totalSize < kArchiveBlockSize) return ArchiveCheck::TotalSizeMinimum;
    if (h.recordCount != kRecordCount) return ArchiveCheck::RecordCount;
    if (h.macroCount > kMaxMacros) return ArchiveCheck::MacroCount;
    if (h.flag > 1) return ArchiveCheck::Flag;
    // Compares the total the header states with the one its own counts give. The number of bytes
    // at hand plays no part in it; ParseArchive tests that.
    if (h.totalSize != ExpectedTotal(h)) return ArchiveCheck::SizeSum;
    if (h.checksum != ArchiveChecksum(h)) return ArchiveCheck::Checksum;
    return ArchiveCheck::Valid;
}

std::vector<std::uint8_t> SerializeArchive(KeyboardConfig& config) {
    const std::size_t poolSize = config.TextBytes();
    WriteArchiveHeader(config.block.header, static_cast<std::uint16_t>(config.macros.size()),
                       static_cast<std::uint32_t>(poolSize));
    // The pool starts filled with zeros and no terminator is written below, so the NUL that TextAt
    // looks for comes from the bytes SizeBytes counts beyond the characters.
    std::vector<std::uint8_t> pool(poolSize);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < config.texts.size(); ++k) {
        const TextSlot& slot = config.texts[k];
        KeyAssignment& record = config.block.table[k];
        // A skipped slot takes no room, so the next text follows directly on the last one packed.
        // The size test keeps the writes below inside the pool.
        if (!slot.used || offset + slot.SizeBytes() > poolSize || !CarriesText(record)) continue;
        for (std::size_t i = 0; i < slot.text.size(); ++i) {
            pool[offset + 2 * i] = static_cast<std::uint8_t>(slot.text[i] & 0xFF);
            pool[offset + 2 * i + 1] = static_cast<std::uint8_t>(slot.text[i] >> 8);
        }
        // Must be done before the block is copied out further down, or the file would carry the
        // old offsets. If the first text takes 6 bytes, it gets offset 0 and the second gets 6.
        record.value = static_cast<std::uint32_t>(offset);
        offset += slot.SizeBytes();
    }
    std::vector<std::uint8_t> bytes(kArchiveBlockSize + config.macros.size() * kMacroRecordSize +
                                    poolSize);
    std::memcpy(bytes.data(), &config.block, kArchiveBlockSize);
    if (!config.macros.empty()) {
        std::memcpy(bytes.data() + kArchiveBlockSize, config.macros.data(),
                    config.macros.size() * kMacroRecordSize);
    }
    std::copy(pool.begin(), pool.end(), bytes.end() - static_cast<std::ptrdiff_t>(poolSize));
    return bytes;
}

std::unique_ptr<KeyboardConfig> ParseArchive(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kArchiveBlockSize) return nullptr;
    const ArchiveHeader header = HeaderOf(bytes);
    // The macro count is bounded first, which also limits the allocation below. Bytes beyond the
    // expected total are accepted and ignored.
    if (header.macroCount > kMaxMacros || ExpectedTotal(header) > bytes.size()) return nullptr;
    auto config = std::make_unique<KeyboardConfig>();
    std::memcpy(&config->block, bytes.data(), kArchiveBlockSize);
    config->macros.resize(header.macroCount);
    if (header.macroCount > 0) {
        std::memcpy(config->macros.data(), bytes.data() + kArchiveBlockSize,
                    header.macroCount * kMacroRecordSize);
    }
    const std::span<const std::uint8_t> pool =
        bytes.subspan(kArchiveBlockSize + header.macroCount * kMacroRecordSize, header.poolSize);
    for (std::size_t k = 0; k < config->texts.size(); ++k) {
        const KeyAssignment& record = config->block.table[k];
        if (!CarriesText(record)) continue;
        std::optional<std::u16string> text = TextAt(pool, record.value);
        // One text that cannot be read rejects the whole archive; no partly filled configuration
        // is returned.
        if (!text) return nullptr;
        config->texts[k] = {true, std::move(*text)};
    }
    return config;
}

}  // namespace tarnix
