/*
 * Turns the firmware's memory into one byte buffer and back, and keeps that buffer in a file.
 * EncodeState writes a 16-byte header, the areas in the order of kStoredAreas and a CRC-32 over
 * everything before it. DecodeState makes all its checks before its first write to the firmware,
 * so a rejected buffer changes nothing. LoadStateFile and SaveStateFile add the file handling
 * around those two and report failures through `why`.
 */
#include "state_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarnix_sim {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'T', 'X', 'S', 'I', 'M', 'S', 'T', '1'};
// Magic 8 + key block length 2 + macro capacity 4 + active profile 1 + one zero byte = 16.
// DecodeState reads these fields at the fixed offsets 8, 10 and 14, so a change to the header has
// to be made in both functions.
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kCrcSize = 4;

// The areas in file order.
constexpr MemoryArea kStoredAreas[] = {MemoryArea::kLighting, MemoryArea::kKeyBlocks,
                                       MemoryArea::kMacro, MemoryArea::kKeyColors};

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does no bounds check: the caller must know that `at + bytes` lies within `in`.
std::uint32_t GetLe(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t{in[at + i]} << (8 * i);
    return value;
}

std::size_t ExpectedSize(const Firmware& firmware) {
    std::size_t size = kHeaderSize + kCrcSize;
    for (MemoryArea area : kStoredAreas)
        size += firmware.Memory(area).size();
    return size;
}

}  // namespace

std::vector<std::uint8_t> EncodeState(const Firmware& firmware) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    PutLe(out, firmware.variant().key_block_length, 2);
    PutLe(out, static_cast<std::uint32_t>(firmware.MacroCapacity()), 4);
    out.push_back(firmware.ActiveProfile());
    out.push_back(0);
    for (MemoryArea area : kStoredAreas) {
        const auto bytes = firmware.Memory(area);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // The checksum is computed before PutLe appends to `out`, so it covers the header and the
    // areas but not itself.
    PutLe(out, Crc32(out), 4);
    return out;
}

bool DecodeState(std::span<const std::uint8_t> bytes, Firmware& firmware, std::string& why) {
    // Has to come first: a matching size is at least 20 bytes, which keeps the magic comparison
    // and the fixed-offset reads below within bounds.
    if (bytes.size() != ExpectedSize(firmware)) {
        why = "size " + std::to_string(bytes.size()) + ", expected " +
              std::to_string(ExpectedSize(firmware));
        return false;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        why = "not a simulator state file";
        return false;
    }
    const std::size_t body = bytes.size() - kCrcSize;
    if (GetLe(bytes, body, 4) != Crc32(bytes.first(body))) {
        why = "checksum mismatch";
        return false;
    }
    // The total size alone does not settle this, since a longer key block area and a shorter macro
    // area can add up to the same sum.
    if (GetLe(bytes, 8, 2) != firmware.variant().key_block_length ||
        GetLe(bytes, 10, 4) != firmware.MacroCapacity()) {
        why = "made for another key block length or macro capacity";
        return false;
    }
    const std::uint8_t profile = bytes[14];
    if (profile >= Firmware::kProfiles) {
        why = "active profile out of range";
        return false;
    }
    std::size_t at = kHeaderSize;
    for (MemoryArea area : kStoredAreas) {
        const std::size_t size = firmware.Memory(area).size();
        firmware.ReplaceMemory(area, bytes.subspan(at, size));
        at += size;
    }
    firmware.SetActiveProfile(profile);
    return true;
}

StateLoad LoadStateFile(const std::string& path, Firmware& firmware, std::string& why) {
    std::error_code error;
    // A file that is simply absent gives false without an error; an error means its presence could
    // not be determined, which counts as rejected.
    if (!std::filesystem::exists(path, error)) {
        if (!error) return StateLoad::kMissing;
        why = error.message();
        return StateLoad::kRejected;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return StateLoad::kRejected;
    }
    // Read at most one byte more than a valid file can have: a huge file is rejected unread.
    const std::size_t limit = ExpectedSize(firmware) + 1;
    std::vector<std::uint8_t> bytes(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    // A short file shrinks the buffer to what was read, and an overlong one leaves it one byte too
    // big; DecodeState's size check refuses both.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return DecodeState(bytes, firmware, why) ? StateLoad::kLoaded : StateLoad::kRejected;
}

bool SaveStateFile(const std::string& path, const Firmware& firmware, std::string& why) {
    const std::vector<std::uint8_t> bytes = EncodeState(firmware);
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        why = temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes the buffered bytes, so a full disk may show up only here. The file is closed
    // even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        why = temporary + ": write failed";
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        why = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tarnix_sim
