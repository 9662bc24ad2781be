/*
 * Joins the bounded file reads to the INI document. Reads funnel into IniValues, which parses one
 * snapshot of the file and strips quotes, repairs and cuts the values found in it. A write reads
 * the file again, changes one key in the parsed document and replaces the file atomically, so
 * nothing is cached between calls.
 */
#include "platform/ini_file.h"

#include "platform/file_io.h"
#include "platform/ini_document.h"
#include "platform/set_aside.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

std::string_view WithoutQuotes(std::string_view value) {
    // The length check keeps a lone quote from counting as its own partner. One pair is removed at
    // most, and blanks inside it survive.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniValues::IniValues(const FileRead& file)
    : readable_(file.status == FileRead::Status::Ok || file.status == FileRead::Status::TooLarge) {
    if (readable_) document_ = IniDocument::Parse(file.bytes);
}

std::optional<std::string> IniValues::Read(std::string_view section, std::string_view key) const {
    if (!readable_) return std::nullopt;
    const std::optional<std::string_view> value = document_.Find(section, key);
    if (!value) return std::nullopt;
    // The quotes go first, so they do not count towards the length limit. The result is returned
    // as its own string, since text is local.
    const std::string text = SanitizeUtf8(WithoutQuotes(*value));
    return std::string(Utf8Prefix(text, CIniFile::kMaxValueChars));
}

std::string IniValues::ReadString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const {
    std::optional<std::string> value = Read(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::optional<std::string> CIniFile::Read(std::string_view section, std::string_view key) const {
    return ReadFrom(ReadFileBounded(path_, kMaxFileBytes), section, key);
}

std::optional<std::string> CIniFile::ReadFrom(const FileRead& file, std::string_view section,
                                              std::string_view key) {
    return IniValues(file).Read(section, key);
}

std::string CIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    return ReadValues().ReadString(section, key, defaultValue);
}

IniValues CIniFile::ReadValues() const {
    return IniValues(ReadFileBounded(path_, kMaxFileBytes));
}

bool CIniFile::WriteString(std::string_view section, std::string_view key,
                           std::string_view value) const {
    FileRead file = ReadFileBounded(path_, kMaxFileBytes);
    // A file too large to be ours is kept aside and a new one begun; one that could not be read
    // is never rewritten.
    if (file.status == FileRead::Status::TooLarge && SetAsideDamagedFile(path_)) file = {};
    // A file set aside was reset to a default FileRead, which is Missing and empty, so it passes
    // here. If setting it aside failed, the status is still TooLarge and the write is refused.
    if (file.status != FileRead::Status::Ok && file.status != FileRead::Status::Missing) {
        return false;
    }
    // A missing file has no bytes and parses to an empty document, to which Set adds the section
    // and key.
    IniDocument document = IniDocument::Parse(file.bytes);
    document.Set(section, key, value);
    return WriteFileAtomically(path_, document.Serialize());
}

}  // namespace tarnix
