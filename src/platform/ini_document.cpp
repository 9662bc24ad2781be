/*
 * Keeps the document as one string plus a table of line offsets into it. Lookups parse the lines
 * afresh as they scan, so no parsed copy can fall out of step with the text. Writes go through
 * Locate to find the place, edit the string there and rebuild the offsets. Views and line
 * references taken before an edit must not be used after it.
 */
#include "platform/ini_document.h"

#include <algorithm>

namespace tarnix {
namespace {

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section name or key
    std::string_view value;  // key lines only
};

// Sorts one line by its first non-blank character, then by its first '='. " Key = a=b " gives the
// name "Key" and the value "a=b", because later equals signs belong to the value.
ParsedLine ParseLine(std::string_view content) {
    const std::string_view line = TrimBlanks(content);
    if (line.empty() || line.front() == ';') return {};
    if (line.front() == '[') {
        const std::string_view inner = line.substr(1);
        // A header without its closing bracket still names the rest of the line.
        return {LineKind::Section, TrimBlanks(inner.substr(0, inner.find(']'))), {}};
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    return {LineKind::Key, TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1))};
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

// Folds A to Z alone, whatever the locale, so the bytes of non-ASCII letters have to match
// exactly.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Both ends are passed, so names of different length compare unequal and neither is read past
    // its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument document;
    document.encoding_ = DetectTextEncoding(bytes);
    switch (document.encoding_) {
        case TextEncoding::Utf8:
            document.text_ = std::string(bytes);  // kept raw so unchanged lines stay byte for byte
            break;
        case TextEncoding::Utf8WithBom:
            // The three bytes skipped are the UTF-8 byte-order mark; left in, they would become
            // part of the first line and hide a section header there.
            document.text_ = std::string(bytes.substr(3));
            break;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            document.text_ = DecodeText(bytes, document.encoding_);
            break;
    }
    document.SplitLines();
    return document;
}

// Rebuilds the offsets from scratch. "a=1\r\nb" gives {0, 3, 5} and {5, 6, 6}: a last line without
// a line end has next equal to end, which Set and LineEnd rely on.
void IniDocument::SplitLines() {
    lines_.clear();
    std::size_t begin = 0;
    while (begin < text_.size()) {
        const std::size_t newline = text_.find('\n', begin);
        const std::size_t next = newline == std::string::npos ? text_.size() : newline + 1;
        std::size_t end = newline == std::string::npos ? text_.size() : newline;
        if (newline != std::string::npos && end > begin && text_[end - 1] == '\r') --end;
        lines_.push_back({begin, end, next});
        begin = next;
    }
}

std::string_view IniDocument::Content(const Line& line) const {
    return std::string_view(text_).substr(line.begin, line.end - line.begin);
}

// Finds the section, then the key in it, and remembers where a missing key would go. With the
// lines "[A]", "x=1", "", "[B]", looking for y in A gives header 0, no key line and insertAfter 1,
// so a new key lands above the blank line. Key lines ahead of the first matching header are passed
// over.
std::optional<IniDocument::KeyMatch> IniDocument::Locate(std::string_view section,
                                                         std::string_view key) const {
    std::optional<KeyMatch> match;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine parsed = ParseLine(Content(lines_[i]));
        if (parsed.kind == LineKind::Section) {
            if (match) break;  // only the first matching section is searched
            // insertAfter starts at the header, so a section without keys gets its first one
            // directly below it.
            if (EqualsIgnoringCase(parsed.name, section)) match = KeyMatch{i, std::nullopt, i};
        } else if (match && parsed.kind == LineKind::Key) {
            if (EqualsIgnoringCase(parsed.name, key)) {
                match->keyLine = i;
                break;
            }
            match->insertAfter = i;
        }
    }
    return match;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const std::optional<KeyMatch> match = Locate(section, key);
    if (!match || !match->keyLine) return std::nullopt;
    return ParseLine(Content(lines_[*match->keyLine])).value;
}

std::string IniDocument::LineEnd() const {
    // The first line decides for the document: with CR LF, next lies two past end, with LF one. An
    // empty document or a single unended line gets LF.
    if (!lines_.empty() && lines_.front().next > lines_.front().end + 1) return "\r\n";
    return "\n";
}

void IniDocument::Replace(std::size_t from, std::size_t to, std::string_view text) {
    text_.replace(from, to - from, text);
    SplitLines();
}

// Handles three cases in turn: the key exists, only its section exists, or neither does. The
// arguments are cleaned before the lookup, so the names searched for are the names that would be
// written.
void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string cleanSection = WithoutLineBreaks(section);
    const std::string cleanKey = WithoutLineBreaks(key);
    const std::string cleanValue = WithoutLineBreaks(value);
    const std::string eol = LineEnd();
    const std::optional<KeyMatch> match = Locate(cleanSection, cleanKey);

    if (match && match->keyLine) {
        const Line& line = lines_[*match->keyLine];
        const std::string_view existingKey = ParseLine(Content(line)).name;
        // Keeps the key's existing spelling and the line's own line end: "  Name = old" set to new
        // becomes "Name=new". The new text is built as its own string first, because existingKey
        // points into the text being replaced.
        Replace(line.begin, line.end, std::string(existingKey) + "=" + cleanValue);
        return;
    }
    const std::string keyLine = cleanKey + "=" + cleanValue;
    if (match) {
        const Line& after = lines_[match->insertAfter];
        // A last line without a line end needs one put before the new key: "[A]\nx=1" plus y=2
        // becomes "[A]\nx=1\ny=2". Otherwise the key goes in at the start of the next line,
        // followed by its own line end.
        const bool hasLineEnd = after.next > after.end;
        const std::string inserted = hasLineEnd ? keyLine + eol : eol + keyLine;
        Replace(hasLineEnd ? after.next : after.end, hasLineEnd ? after.next : after.end, inserted);
        return;
    }
    std::string appended;
    // Ends an unfinished last line, then leaves a blank line before the new section unless one is
    // there: "[A]\nx=1" plus y=2 in B becomes "[A]\nx=1\n\n[B]\ny=2\n".
    if (!text_.empty() && text_.back() != '\n') appended += eol;
    if (!lines_.empty() && !TrimBlanks(Content(lines_.back())).empty()) appended += eol;
    appended += "[" + cleanSection + "]" + eol + keyLine + eol;
    Replace(text_.size(), text_.size(), appended);
}

std::string IniDocument::Serialize() const {
    return EncodeText(text_, encoding_);
}

}  // namespace tarnix
