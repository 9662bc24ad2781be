/*
 * Saves keyboard configurations as archive files, loads them back and checks the header of a file
 * the user picks. Saving goes through WriteArchive, which serializes the whole configuration and
 * replaces the file in one step. Loading gives a null pointer on failure; LoadArchive leaves a bad
 * file alone, while LoadOwnArchive moves it aside. ValidateArchive looks at the header only, so a
 * file that passes can still fail to load.
 */
#include "model/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/set_aside.h"
#include "platform/user_prompt.h"
#include "ui/text/text_format.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

// An archive with a pool beyond this is not loaded: no configuration of the keyboard needs it.
constexpr std::size_t kMaxPoolBytes = 64 * 1024 * 1024;
// The largest file the loaders take in: the header block, a full macro table and the largest pool.
constexpr std::size_t kMaxArchiveBytes =
    kArchiveBlockSize + kMaxMacros * sizeof(MacroRecord) + kMaxPoolBytes;
constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;

// The span borrows the string's memory, so the string has to outlive it.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string WorkingArchivePath(const std::string& dataFolder) {
    return dataFolder + "/$Profile0";
}

std::string ArchiveDisplayName(const TextLookup& texts, const std::string& path,
                               const std::string& dataFolder, int profile) {
    if (path == WorkingArchivePath(dataFolder))
        return FormatWithNumber(texts.Text("PROFILE_WORKING_NAME"), profile + 1);
    // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path is the
    // name. Only the last extension goes ("a.b.c" becomes "a.b"), and a name whose only dot comes
    // first, such as ".abc", stays whole.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool WriteArchive(const std::string& path, KeyboardConfig& config) {
    const std::vector<std::uint8_t> bytes = SerializeArchive(config);
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SaveWorkingArchive(const std::string& path, KeyboardConfig& config) {
    // The existence check comes first because WriteArchive would create a missing file. False
    // means either that there was no file or that the write failed.
    return PathExists(path) && WriteArchive(path, config);
}

bool MakeFreshArchive(const std::string& path) {
    std::unique_ptr<KeyboardConfig> fresh = FreshConfig();
    return WriteArchive(path, *fresh);
}

std::unique_ptr<KeyboardConfig> LoadArchive(const std::string& path) {
    const FileRead file = ReadFileBounded(path, kMaxArchiveBytes);
    if (file.status != FileRead::Status::Ok) return nullptr;
    return ParseArchive(BytesOf(file.bytes));
}

std::unique_ptr<KeyboardConfig> LoadOwnArchive(const std::string& path) {
    const FileRead file = ReadFileBounded(path, kMaxArchiveBytes);
    // Neither case shows that the contents are damaged, so the file stays where it is. Any other
    // failed read, and bytes that ParseArchive turns down, lead to the set-aside below.
    if (file.status == FileRead::Status::Missing || file.status == FileRead::Status::Unreadable)
        return nullptr;
    std::unique_ptr<KeyboardConfig> config =
        file.status == FileRead::Status::Ok ? ParseArchive(BytesOf(file.bytes)) : nullptr;
    // The caller gets a null pointer whether or not the file could be moved.
    if (!config) static_cast<void>(SetAsideDamagedFile(path));
    return config;
}

ArchiveValidation ValidateArchive(const std::string& path, const TextLookup& texts,
                                  UserPrompt& prompt) {
    struct stat info {};
    // stat comes before open so that a file that is not there gives kArchiveInvalid, and one that
    // is there but cannot be opened gives kArchiveUnopenable.
    if (::stat(path.c_str(), &info) != 0) return {kArchiveInvalid, ArchiveCheck::TooShort};
    // Opened only to see whether that is possible, then closed again. The file type is not checked
    // until later, and O_NONBLOCK keeps the call from waiting on a pipe that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {kArchiveUnopenable, ArchiveCheck::TooShort};
    ::close(fd);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // A file of exactly one header block passes. Results decided before CheckArchive carry
    // TooShort whatever the reason, and the user gets no message for them.
    if (!S_ISREG(info.st_mode) || size >= kFourGiB || size < kArchiveBlockSize) {
        return {kArchiveInvalid, ArchiveCheck::TooShort};
    }
    // The checks need the header only; a file longer than its total size is fine.
    const FileRead head = ReadFileBounded(path, kArchiveBlockSize);
    // The file is opened a second time here and may have changed since stat, so the bytes actually
    // read are counted again before CheckArchive sees them.
    if (head.bytes.size() < kArchiveBlockSize) return {kArchiveUnopenable, ArchiveCheck::TooShort};
    const ArchiveCheck check = CheckArchive(BytesOf(head.bytes));
    if (check == ArchiveCheck::Valid) return {kArchiveValid, check};
    prompt.ShowMessage(FormatWithString(texts.Text("PROFILE_FORMAT_ERROR"), path),
                       PromptButtons::Ok);
    return {kArchiveInvalid, check};
}

}  // namespace tarnix
