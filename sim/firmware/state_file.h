// The keyboard's memory kept across runs: lighting records, key blocks, macro image, per-key
// colours and the active profile, in one file with a magic, the sizes it was made for and a
// CRC-32. A file that is not exactly that for the present keyboard is never trusted.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "firmware.h"

namespace tarnix_sim {

std::vector<std::uint8_t> EncodeState(const Firmware& firmware);

// Restores the memory from `bytes`; on any mismatch (magic, sizes, checksum, profile) nothing
// changes and `why` says what was wrong.
bool DecodeState(std::span<const std::uint8_t> bytes, Firmware& firmware, std::string& why);

enum class StateLoad { kLoaded, kMissing, kRejected };

StateLoad LoadStateFile(const std::string& path, Firmware& firmware, std::string& why);

// Writes a temporary file beside `path` and renames it over `path`, so a reader (or a later run
// after a crash) sees the old state or the new one, never a mixture.
bool SaveStateFile(const std::string& path, const Firmware& firmware, std::string& why);

}  // namespace tarnix_sim
