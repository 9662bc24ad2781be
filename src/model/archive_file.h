// Archive files on disk: written atomically (a temporary file renamed over the target, so a
// crash or a full disk leaves the old file whole), read only for loading (a read-only file can
// be restored), and checked before a file from outside is trusted.
#pragma once

#include <memory>
#include <string>

#include "model/archive_format.h"

namespace tarnix {

class TextLookup;
class UserPrompt;

// The working archive "$Profile0" in the data folder.
std::string WorkingArchivePath(const std::string& dataFolder);
// The name a person reads for the archive of profile `profile` (0-2): the working archive is
// "Profile n (working configuration)" in the user's language, as its file name means nothing
// to a person and is the same for every profile; any other archive is its file name without
// folder and extension.
std::string ArchiveDisplayName(const TextLookup& texts, const std::string& path,
                               const std::string& dataFolder, int profile);

[[nodiscard]] bool WriteArchive(const std::string& path, KeyboardConfig& config);
// WriteArchive, but only when the file already exists.
[[nodiscard]] bool SaveWorkingArchive(const std::string& path, KeyboardConfig& config);
// A fresh archive block (no macros, no texts) as a file.
[[nodiscard]] bool MakeFreshArchive(const std::string& path);
// The configuration in the file, or nothing when it cannot be read or does not hold together.
[[nodiscard]] std::unique_ptr<KeyboardConfig> LoadArchive(const std::string& path);
// LoadArchive for a file of the program's own: one that is there but cannot be used is set aside
// (SetAsideDamagedFile) instead of being left to be written over.
[[nodiscard]] std::unique_ptr<KeyboardConfig> LoadOwnArchive(const std::string& path);

// Results of ValidateArchive.
inline constexpr int kArchiveValid = 1;
inline constexpr int kArchiveInvalid = 0;  // missing, too short or failing a check
inline constexpr int kArchiveUnopenable = -2;

struct ArchiveValidation {
    int result = kArchiveInvalid;
    ArchiveCheck check = ArchiveCheck::TooShort;  // the first check that failed
};

// Checks a file's header. A file that is there and long enough but fails a check is reported
// to the user with "PROFILE_FORMAT_ERROR" and the path.
[[nodiscard]] ArchiveValidation ValidateArchive(const std::string& path, const TextLookup& texts,
                                                UserPrompt& prompt);

}  // namespace tarnix
