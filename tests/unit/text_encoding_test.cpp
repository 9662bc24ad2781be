/*
 * Checks the conversions between stored text and UTF-8, and the helpers that clean, escape and
 * shorten UTF-8. Damaged input is never refused: bad parts become U+FFFD and the rest is kept.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

// The mark alone decides; text without one counts as UTF-8.
TEST(TextEncoding, DetectsByteOrderMarks) {
    EXPECT_EQ(DetectTextEncoding("plain"), TextEncoding::Utf8);
    EXPECT_EQ(DetectTextEncoding("\xEF\xBB\xBFx"), TextEncoding::Utf8WithBom);
    EXPECT_EQ(DetectTextEncoding("\xFF\xFEx\0"), TextEncoding::Utf16Le);
    EXPECT_EQ(DetectTextEncoding("\xFE\xFF\0x"), TextEncoding::Utf16Be);
}

// The sv suffix keeps the zero bytes, where a plain literal would end at the first. The pair D83D
// DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
TEST(TextEncoding, DecodesUtf16WithSurrogatesAndDamage) {
    using namespace std::string_view_literals;
    // "aÄ" then U+1F600 as a surrogate pair.
    EXPECT_EQ(DecodeText("\xFF\xFE"
                         "a\0\xC4\0\x3D\xD8\x00\xDE"sv,
                         TextEncoding::Utf16Le),
              "a\xC3\x84\xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeText("\xFE\xFF\0a"sv, TextEncoding::Utf16Be), "a");
    // A lone high surrogate and an odd trailing byte each become U+FFFD.
    EXPECT_EQ(DecodeText("\xFF\xFE\x3D\xD8"
                         "b\0"
                         "c"sv,
                         TextEncoding::Utf16Le),
              "\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

// The text includes a character beyond U+FFFF and a CR LF, and the byte order mark must not remain
// in the decoded text.
TEST(TextEncoding, Utf16RoundTrips) {
    const std::string text = "Taste \xC3\xA4 \xF0\x9F\x98\x80\r\n";
    for (TextEncoding encoding :
         {TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Utf8WithBom}) {
        EXPECT_EQ(DecodeText(EncodeText(text, encoding), encoding), text);
    }
}

// Each byte of a malformed sequence is replaced on its own, so the three-byte encoded surrogate
// gives three U+FFFD.
TEST(TextEncoding, SanitizeReplacesEveryMalformedSequence) {
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        {"ok \xC3\xA4", "ok \xC3\xA4"},
        {"\xC3", "\xEF\xBF\xBD"},                                  // truncated sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong encoding
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SanitizeUtf8(c.input), c.expected) << c.input;
}

// Only the control character is rewritten, as \x and two hex digits; the printable rest of an
// escape sequence stays. U+009B is two bytes in UTF-8 but becomes a single \x9B.
TEST(TextEncoding, EscapeControlsLeavesNothingATerminalObeys) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Mail \xC3\xA4", "Mail \xC3\xA4"},
        {"\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
        {"a\nb\x7F", "a\\x0Ab\\x7F"},
        {"\xC2\x9B"
         "2J",
         "\\x9B"
         "2J"},  // the one-character CSI, U+009B
        {"\xFF", "\xEF\xBF\xBD"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(EscapeControls(input), expected) << input;
}

// The input has three characters in six bytes; a limit of 2 keeps four bytes, so no character is
// cut in half.
TEST(TextEncoding, PrefixCountsCodePointsNotBytes) {
    EXPECT_EQ(Utf8Prefix("\xC3\xA4\xC3\xB6\xC3\xBC", 2), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(Utf8Prefix("abc", 5), "abc");
    EXPECT_EQ(Utf8Prefix("abc", 0), "");
}

}  // namespace
}  // namespace tarnix
