// A file of ours that cannot be read is renamed out of the way, never written over, so that its
// owner can look at it or recover it; the program then goes on as if it were missing. The names
// taken this way are collected for the program (or tarnixctl) to report.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnix {

// Renames `path` to "<path>.corrupt-<UTC time>" (with "-2", "-3", ... when that exists too) and
// notes the new name; nothing when the rename failed.
[[nodiscard]] std::optional<std::string> SetAsideDamagedFile(const std::string& path);

// The names given since the last call, oldest first. Any thread.
[[nodiscard]] std::vector<std::string> TakeSetAsideFiles();

}  // namespace tarnix
