/*
 * Renames a file to a free name beside it and collects the new names in one list for the whole
 * process, which TakeSetAsideFiles empties. A mutex guards that list; the rename itself runs
 * outside it.
 */
#include "platform/set_aside.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace tarnix {
namespace {

constexpr int kMostTries = 100;

std::mutex& NotesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

std::optional<std::string> SetAsideDamagedFile(const std::string& path) {
    const std::string base = path + ".corrupt-" + UtcStamp();
    for (int attempt = 1; attempt <= kMostTries; ++attempt) {
        // The tries run from the bare stamp through "-2" up to "-100".
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // Never replaces a file set aside earlier.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            std::lock_guard lock(NotesMutex());
            Notes().push_back(target);
            return target;
        }
        // Only a name already taken is worth another try.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> TakeSetAsideFiles() {
    std::lock_guard lock(NotesMutex());
    std::vector<std::string> taken;
    // The swap empties the shared list under the same lock, so a name is handed out once.
    taken.swap(Notes());
    return taken;
}

}  // namespace tarnix
