/*
 * Keeps typed settings in one INI file, with a parsed copy in memory. Reads and writes take the
 * mutex and go through RefreshLocked, which parses the file again when its stamp differs from the
 * one last loaded. WriteLocked changes the copy first and then saves the whole document, so a
 * value whose save failed can still be read. The helpers before the class turn names and values
 * into one-line text and turn values back.
 */
#include "platform/settings_store.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/set_aside.h"

namespace tarnix {
namespace {

constexpr std::size_t kMaxStoreBytes = 1024 * 1024;
constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kStringPrefix = "sz:";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// '=' with the prefix '%' becomes %3D; a tab with the prefix '\' becomes \x09.
void AppendHexByte(std::string& out, char prefix, unsigned char byte) {
    out += prefix;
    if (prefix == '\\') out += 'x';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// Entry names become INI keys: characters that would end or hide a key are percent-encoded.
std::string EncodeName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool edgeBlank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == name.size());
        // '%' is encoded too, so names cannot clash: "a=" becomes "a%3D", and a name that is
        // "a%3D" itself becomes "a%253D". Names are not decoded again; a lookup encodes the wanted
        // name the same way.
        if (c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == ';' || c == '[' || c == ']' ||
            c == '"' || c == '\'' || edgeBlank) {
            AppendHexByte(out, '%', c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// String values are stored on one line: backslash, control characters and blanks at the end
// are escaped.
std::string EncodeString(std::string_view text) {
    std::string out(kStringPrefix);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A blank is escaped only when nothing but blanks follows: "a b " keeps its inner space
        // and ends in \x20. Blanks at the start are shielded by the "sz:" before them.
        const bool trailingBlank =
            (c == ' ' || c == '\t') && text.find_first_not_of(" \t", i) == std::string_view::npos;
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || trailingBlank) {
            AppendHexByte(out, '\\', c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> DecodeString(std::string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '\\') {
            out += stored[i];
        } else if (i + 1 < stored.size() && stored[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < stored.size() && stored[i + 1] == 'x' && HexValue(stored[i + 2]) >= 0 &&
                   HexValue(stored[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(stored[i + 2]) * 16 + HexValue(stored[i + 3]));
            // With the loop's own step this passes all four characters of an escape: \x41 gives 4
            // * 16 + 1 = 65, an 'A'.
            i += 3;
        } else {
            // One broken escape rejects the whole value, so the caller sees it as absent, not as
            // altered text.
            return std::nullopt;
        }
    }
    return out;
}

std::optional<SettingValue> DecodeValue(std::string_view stored) {
    if (stored.starts_with(kDwordPrefix)) {
        const std::string_view digits = stored.substr(kDwordPrefix.size());
        std::uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that is not a digit, so the end must be reached
        // as well: "12x" is refused, and so is 4294967296, which does not fit 32 bits.
        if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) {
            return std::nullopt;
        }
        return SettingValue{value};
    }
    if (stored.starts_with(kStringPrefix)) {
        std::optional<std::string> text = DecodeString(stored.substr(kStringPrefix.size()));
        if (text) return SettingValue{std::move(*text)};
    }
    return std::nullopt;
}

}  // namespace

bool SettingsStore::FileStamp::operator==(const FileStamp& other) const {
    // The inode tells a replaced file from the old one even when size and time agree.
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

SettingsStore::SettingsStore(std::string filePath) : path_(std::move(filePath)) {}

std::string SettingsStore::DefaultPath() {
    return XdgConfigHome() + "/Orvane/settings.ini";
}

SettingsStore::FileStamp SettingsStore::StampOf(const std::string& path) {
    struct stat info {};
    // The empty stamp equals the initial loaded_, so a store with no file yet is not read at all
    // and its document stays empty.
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// Picks up changes that another process made to the file, unless this run holds values that
// never reached the disk: those win until the process ends.
void SettingsStore::RefreshLocked() const {
    if (unsaved_) return;
    const FileStamp stamp = StampOf(path_);
    if (stamp == loaded_) return;
    FileRead file = ReadFileBounded(path_, kMaxStoreBytes);
    // This stamp was taken before the read. If the file changes in between, the stamp is already
    // out of date and the next call reads again; one taken afterwards would hide the change.
    loaded_ = stamp;
    // A store too large to be ours is kept aside, and the settings begin anew.
    if (file.status == FileRead::Status::TooLarge && SetAsideDamagedFile(path_)) {
        file = {};
        // The earlier stamp belongs to the file that was just moved away.
        loaded_ = StampOf(path_);
    }
    // While this is false WriteLocked does not save, since that would replace content that was
    // never loaded.
    readable_ = file.status == FileRead::Status::Ok || file.status == FileRead::Status::Missing;
    document_ = IniDocument::Parse(file.bytes);
}

std::optional<SettingValue> SettingsStore::Read(std::string_view key, std::string_view name) const {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    const std::optional<std::string_view> stored = document_.Find(key, EncodeName(name));
    if (!stored) return std::nullopt;
    return DecodeValue(*stored);
}

std::optional<std::uint32_t> SettingsStore::ReadDword(std::string_view key,
                                                      std::string_view name) const {
    // Read takes mutex_ itself, so it must not be held here: a std::mutex cannot be locked twice
    // by one thread.
    const std::optional<SettingValue> value = Read(key, name);
    if (!value || !std::holds_alternative<std::uint32_t>(*value)) return std::nullopt;
    return std::get<std::uint32_t>(*value);
}

std::optional<std::string> SettingsStore::ReadString(std::string_view key,
                                                     std::string_view name) const {
    std::optional<SettingValue> value = Read(key, name);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(std::move(*value));
}

bool SettingsStore::WriteDword(std::string_view key, std::string_view name, std::uint32_t value) {
    std::lock_guard lock(mutex_);
    return WriteLocked(key, name, std::string(kDwordPrefix) + std::to_string(value));
}

bool SettingsStore::WriteString(std::string_view key, std::string_view name,
                                std::string_view value) {
    std::lock_guard lock(mutex_);
    return WriteLocked(key, name, EncodeString(value));
}

bool SettingsStore::WriteLocked(std::string_view key, std::string_view name,
                                const std::string& stored) {
    // The save writes the whole document, so changes from another process have to be loaded first
    // or they would be lost.
    RefreshLocked();
    document_.Set(key, EncodeName(name), stored);
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    // The chain stops at the first failure, so an unreadable store gets neither folders nor a
    // write. A bare file name has no folder part and skips MakeFolders.
    const bool saved = readable_ && (folder.empty() || MakeFolders(folder)) &&
                       WriteFileAtomically(path_, document_.Serialize());
    unsaved_ = !saved;  // a successful save carries every earlier unsaved value along
    // Our own save changes the file's stamp; noting it spares the next call from parsing what
    // memory already holds.
    if (saved) loaded_ = StampOf(path_);
    return saved;
}

}  // namespace tarnix
