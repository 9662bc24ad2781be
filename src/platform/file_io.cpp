/*
 * Reads whole files up to a bound and replaces whole files by way of a temporary one. A read opens
 * the path, checks the type on the open descriptor and fills a buffer sized beforehand. A write
 * resolves links, fills and flushes a temporary file beside the target, renames it over the target
 * and then flushes the folder; that order is what keeps the old content intact until the new one
 * is complete. Failures come back as a status or false.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarnix {
namespace {

// Owns one descriptor, so early returns close it. Copying is deleted because two owners would
// close the same number twice. A negative value means no file is open.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Gives up the number before closing, so the destructor does not close it again. Unlike the
    // destructor it reports the result, since close can be where a write error first shows.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A result of zero counts as failure too, or the loop could spin without progress.
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A rename would replace the link itself, not the file it points to, so the write has to work on
// the resolved path.
std::string ResolveLink(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target.string();
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    FileDescriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());  // best effort: the rename itself already happened
}

}  // namespace

FileRead ReadFileBounded(const std::string& path, std::size_t maxBytes) {
    FileRead result;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // A path that runs through something other than a folder (ENOTDIR) counts as Missing, like
        // one that does not exist.
        result.status = errno == ENOENT || errno == ENOTDIR ? FileRead::Status::Missing
                                                            : FileRead::Status::Unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.status = FileRead::Status::Unreadable;
        return result;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // A 10-byte file read with a bound of 4 gives 4 bytes and TooLarge. Bytes added after the size
    // was taken are not read.
    result.bytes.resize(std::min(size, maxBytes));
    std::size_t filled = 0;
    while (filled < result.bytes.size()) {
        const ssize_t got =
            ::read(fd.get(), result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.status = FileRead::Status::Unreadable;
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;  // the file shrank while we read it
        filled += static_cast<std::size_t>(got);
    }
    result.bytes.resize(filled);
    result.status = size > maxBytes ? FileRead::Status::TooLarge : FileRead::Status::Ok;
    return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = ResolveLink(path);
    std::string temporary = target + ".tmp-XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;

    struct stat existing {};
    // An existing target passes on its mode; a new file gets 0644. mkostemp creates the file for
    // its owner alone, so the mode has to be set explicitly.
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) &&
                         ::fsync(fd.get()) == 0 && fd.Close();
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(target);
    return true;
}

bool MakeFolders(const std::string& path) {
    std::filesystem::path current;
    // For "/a/b" this tries "/", "/a" and "/a/b". EEXIST is also given for a plain file, hence the
    // folder check at the end; an empty path gives false.
    for (const std::filesystem::path& part : std::filesystem::path(path)) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace tarnix
