// Conversions between the text encodings that files from outside arrive in. Every function
// accepts arbitrary bytes: malformed input becomes U+FFFD, never a crash or an overread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnix {

enum class TextEncoding { Utf8, Utf8WithBom, Utf16Le, Utf16Be };

// Reads the byte-order mark, if any; text without one is taken as UTF-8.
TextEncoding DetectTextEncoding(std::string_view bytes);

// Decodes a whole file's bytes (byte-order mark included) into valid UTF-8.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);

// Encodes valid UTF-8 text back into `encoding`, byte-order mark included.
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

// Replaces every malformed UTF-8 sequence with U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// Text from outside made safe to print on a terminal: control characters (C0, DEL, C1) are
// written as \xNN, so a name cannot retitle, clear or otherwise command the user's terminal;
// malformed sequences become U+FFFD.
std::string EscapeControls(std::string_view bytes);

// The first `maxCodePoints` code points of valid UTF-8 text.
std::string_view Utf8Prefix(std::string_view utf8, std::size_t maxCodePoints);

// Conversions between valid UTF-8 and UTF-16 text (malformed input becomes U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values beyond U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace tarnix
