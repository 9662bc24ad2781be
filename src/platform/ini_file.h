// One INI file read and written one value at a time, as the private-profile functions do:
// every call opens the file anew, so changes made by others show in the next read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "platform/ini_document.h"

namespace tarnix {

// The values of one read of a file, each as CIniFile::Read gives it: for a caller that reads
// many values that belong together (a whole table), so the file is read and parsed once.
class IniValues {
  public:
    // Nothing is found in a file that was missing or unreadable. It does no I/O.
    explicit IniValues(const FileRead& file);

    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

  private:
    bool readable_ = false;
    IniDocument document_;
};

class CIniFile {
  public:
    // Values are cut to this many characters, as a 260-character buffer holds them.
    static constexpr std::size_t kMaxValueChars = 259;
    // Files are read up to this size; a larger file is read that far and never rewritten.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    CIniFile() = default;
    explicit CIniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The value, or nothing when the file, the section or the key is missing. A value wrapped in
    // a matching pair of quotes (" or ') loses them, so a text can keep its outer blanks.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // What Read gives for a file read as Read reads it: the value from its bytes, or nothing
    // when the file was missing or unreadable. It does no I/O, so any bytes can be fed to it.
    static std::optional<std::string> ReadFrom(const FileRead& file, std::string_view section,
                                               std::string_view key);

    // The value, or `defaultValue` when the file, the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // The file as it is now, for reading several values from one read.
    IniValues ReadValues() const;

    // Writes one key, creating the file, section or key; every other line stays as it was.
    // False when the file could not be written; it is then unchanged.
    [[nodiscard]] bool WriteString(std::string_view section, std::string_view key,
                                   std::string_view value) const;

  private:
    std::string path_;
};

}  // namespace tarnix
