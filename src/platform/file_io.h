// Whole-file reads with a size bound and atomic whole-file writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnix {

struct FileRead {
    enum class Status { Ok, Missing, Unreadable, TooLarge };
    Status status = Status::Missing;
    std::string bytes;  // with TooLarge: the first `maxBytes` bytes
};

// Reads a regular file of at most `maxBytes`. Devices, pipes and folders are Unreadable, so a
// path from outside can never block the reader or feed it without end.
[[nodiscard]] FileRead ReadFileBounded(const std::string& path, std::size_t maxBytes);

// Replaces the file's content so that a crash leaves either the old or the new file, never a
// mix: the bytes go to a temporary file in the same folder, which is flushed and renamed over
// the target. A symbolic link is followed, and an existing file keeps its permission bits.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Creates a folder and any missing parents (mode 0700 for new ones); true when it exists after.
[[nodiscard]] bool MakeFolders(const std::string& path);

bool PathExists(const std::string& path);

}  // namespace tarnix
