/*
 * Converts between UTF-8 and UTF-16 and cleans text that may be malformed. Utf8SequenceLength is
 * the one strict UTF-8 check; ForEachCodePoint builds on it for SanitizeUtf8 and EscapeControls,
 * and Utf8ToUtf16 calls it directly. DecodeUtf16 joins surrogate pairs and writes through
 * AppendUtf8, which replaces whatever is no valid code point. A file's text goes through
 * DetectTextEncoding, then DecodeText, and back through EncodeText with the same encoding.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace tarnix {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, and those from 0xF5 on only values
    // beyond U+10FFFF, so they fall through to 0 like stray continuation bytes.
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this also keeps byte(i) below within
    // bounds.
    if (pos + length > s.size()) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82, then 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    // `minimum` refuses overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 gives
    // 0x110000 and fails the upper limit.
    if (codePoint < minimum || codePoint > 0x10FFFF || IsSurrogate(codePoint)) return 0;
    return length;
}

std::string DecodeUtf16(std::string_view bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        return static_cast<char32_t>(lo | (hi << 8));
    };
    std::size_t i = 2;  // past the byte-order mark
    while (i + 1 < bytes.size()) {
        const char32_t unit = unitAt(i);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
            const char32_t low = unitAt(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The second unit is consumed only when it completes the pair; otherwise the next
                // pass decodes it by itself. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                i += 2;
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
    }
    if (i < bytes.size()) AppendUtf8(out, kReplacement);  // odd trailing byte
    return out;
}

void AppendUtf16Unit(std::string& out, char32_t unit, bool littleEndian) {
    const char lo = static_cast<char>(unit & 0xFF);
    const char hi = static_cast<char>((unit >> 8) & 0xFF);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
}

// Calls `take` with each code point of `bytes` and the bytes that encode it; a malformed
// sequence comes as U+FFFD with no bytes, and the walk goes on at the next byte.
template <typename Take>
void ForEachCodePoint(std::string_view bytes, Take take) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceLength(bytes, pos, codePoint);
        if (length == 0) {
            take(kReplacement, std::string_view{});
            // Only one byte is skipped, since the next may begin a good sequence: E2 41 becomes
            // U+FFFD and "A", while a lone E2 82 becomes two U+FFFD.
            ++pos;
        } else {
            take(codePoint, bytes.substr(pos, length));
            pos += length;
        }
    }
}

}  // namespace

TextEncoding DetectTextEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) return TextEncoding::Utf8WithBom;
    if (bytes.starts_with("\xFF\xFE")) return TextEncoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return TextEncoding::Utf16Be;
    return TextEncoding::Utf8;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    ForEachCodePoint(bytes, [&](char32_t codePoint, std::string_view sequence) {
        if (sequence.empty()) {
            AppendUtf8(out, codePoint);
        } else {
            out.append(sequence);
        }
    });
    return out;
}

std::string EscapeControls(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    ForEachCodePoint(bytes, [&](char32_t codePoint, std::string_view sequence) {
        // Tested on decoded code points, so C2 9B is caught as U+009B and written \x9B; a bare 9B
        // byte is malformed and becomes U+FFFD. Newline and tab are escaped too. Two hex digits
        // are enough, as no value here exceeds 0x9F.
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[codePoint >> 4];
            out += kHex[codePoint & 0xF];
        } else if (sequence.empty()) {
            AppendUtf8(out, codePoint);
        } else {
            out.append(sequence);
        }
    });
    return out;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8WithBom:
            // Cuts three bytes off without looking at them, so `encoding` must be what
            // DetectTextEncoding found for these same bytes.
            return SanitizeUtf8(bytes.substr(kUtf8Bom.size()));
        case TextEncoding::Utf16Le:
            return DecodeUtf16(bytes, true);
        case TextEncoding::Utf16Be:
            return DecodeUtf16(bytes, false);
        case TextEncoding::Utf8:
            break;
    }
    return SanitizeUtf8(bytes);
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return std::string(utf8);
    if (encoding == TextEncoding::Utf8WithBom) return std::string(kUtf8Bom) + std::string(utf8);
    const bool littleEndian = encoding == TextEncoding::Utf16Le;
    std::string out;
    out.reserve(2 + utf8.size() * 2);
    // Written as an ordinary unit, U+FEFF comes out as FF FE or FE FF, the marks
    // DetectTextEncoding looks for.
    AppendUtf16Unit(out, 0xFEFF, littleEndian);
    for (char16_t unit : Utf8ToUtf16(utf8))
        AppendUtf16Unit(out, unit, littleEndian);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = kReplacement;
        const std::size_t length = Utf8SequenceLength(utf8, pos, c);
        pos += length == 0 ? 1 : length;
        // A failed decode may have left a partial value in c.
        if (length == 0) c = kReplacement;
        if (c >= 0x10000) {
            // The 20 bits above 0x10000 are split in two halves: U+1F600 leaves 0xF600, whose
            // upper ten bits 0x3D give D83D and lower ten 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string bytes;
    bytes.reserve(2 + utf16.size() * 2);
    // DecodeUtf16 skips two bytes unseen, so a mark must stand in front or the first unit would be
    // lost.
    bytes += "\xFF\xFE";
    for (char16_t unit : utf16) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return DecodeUtf16(bytes, true);
}

std::string_view Utf8Prefix(std::string_view utf8, std::size_t maxCodePoints) {
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < utf8.size() && count < maxCodePoints; ++count) {
        ++pos;
        // Continuation bytes stay with their lead byte, so the cut never splits a code point: two
        // code points of 61 C3 A9 62 are three bytes. The result points into `utf8` and is valid
        // only as long as that text.
        while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return utf8.substr(0, pos);
}

}  // namespace tarnix
