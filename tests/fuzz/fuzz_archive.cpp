// Archive files from outside: the header checks and the loader on any bytes. Half the inputs
// get their header checksum corrected first, so mutations reach the loader past the checksum.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/archive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size >= sizeof(tarnix::ArchiveHeader) && (data[0] & 1)) {
        tarnix::ArchiveHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        bytes[31] = tarnix::ArchiveChecksum(header);
    }
    (void)tarnix::CheckArchive(bytes);
    std::unique_ptr<tarnix::KeyboardConfig> config = tarnix::ParseArchive(bytes);
    if (config) {
        // What loads must write back and load again.
        const std::vector<std::uint8_t> again = tarnix::SerializeArchive(*config);
        if (!tarnix::ParseArchive(again)) std::abort();
    }
    return 0;
}
