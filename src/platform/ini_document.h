// An INI document held as its text: lookups follow the private-profile rules (section and key
// names match without regard to ASCII case, the first matching section is the only one searched,
// the first matching key in it wins), and writing one key leaves every other line byte for byte.
// It takes bytes and does no I/O, so any input can be fed to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace tarnix {

class IniDocument {
  public:
    IniDocument() = default;

    // Parses any bytes: UTF-8 (with or without byte-order mark) or UTF-16 with byte-order mark;
    // CR LF or LF line ends, with or without a final line end. Lines that are neither a section
    // header, a comment (';') nor "key=value" are kept and otherwise ignored.
    static IniDocument Parse(std::string_view bytes);

    // The value of `key` in `section`, with blanks around it removed, or nothing when the
    // section or key is missing. The view lives until the document changes.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Writes one key, creating the section or key when missing. Line breaks in the arguments
    // become blanks, so a value can never add lines of its own.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // The document's bytes, in the encoding it was read in.
    std::string Serialize() const;

  private:
    struct Line {
        std::size_t begin = 0;  // first byte of the line
        std::size_t end = 0;    // end of its content, line end excluded
        std::size_t next = 0;   // first byte of the following line
    };
    struct KeyMatch {
        std::size_t sectionHeader = 0;
        std::optional<std::size_t> keyLine;
        std::size_t insertAfter = 0;  // where a missing key goes: the section's last key line
    };

    void SplitLines();
    std::string_view Content(const Line& line) const;
    std::optional<KeyMatch> Locate(std::string_view section, std::string_view key) const;
    std::string LineEnd() const;
    void Replace(std::size_t from, std::size_t to, std::string_view text);

    TextEncoding encoding_ = TextEncoding::Utf8;
    std::string text_;  // without byte-order mark; UTF-8 for UTF-16 files
    std::vector<Line> lines_;
};

// ASCII case-insensitive equality, as the INI readers compare names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// `text` without leading and trailing blanks (spaces, tabs and stray carriage returns).
std::string_view TrimBlanks(std::string_view text);

}  // namespace tarnix
