/*
 * Checks how FormatWithNumber and FormatWithString put one value into a printf-style format. Each
 * test runs a table of formats against one fixed value and names the format that fails.
 */
#include "ui/text/text_format.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

struct FormatCase {
    std::string_view format;
    std::string_view expected;
};

// Specifiers of another kind, a second match, and forms with a width, flag or precision stay in
// the text as they are, while %% shrinks to a single %.
TEST(TextFormat, NumberExpandsExactlyOnePlaceholder) {
    const FormatCase cases[] = {
        {"Key %d", "Key 100"},
        {"%u keys", "100 keys"},
        {"%ld", "100"},
        {"%d and %d", "100 and %d"},
        {"%s %n %x %p then %d", "%s %n %x %p then 100"},
        {"100%% of %i", "100% of 100"},
        {"%5d %-d %.3d", "%5d %-d %.3d"},
        {"no placeholder", "no placeholder"},
        {"ends with %", "ends with %"},
        {"%", "%"},
        {"", ""},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatWithNumber(c.format, 100), c.expected) << c.format;
    EXPECT_EQ(FormatWithNumber("%d", -5), "-5");
}

// In "%%s" the pair becomes one % and the s after it is plain text, so no path goes in.
TEST(TextFormat, StringExpandsExactlyOnePlaceholder) {
    const FormatCase cases[] = {
        {"File %s is not valid.", "File /a/%d%s.fwc is not valid."},
        {"%ls", "/a/%d%s.fwc"},
        {"%S and %s", "/a/%d%s.fwc and %s"},
        {"%d %s", "%d /a/%d%s.fwc"},
        {"%%s", "%s"},
    };
    // The path itself is never read as a format.
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatWithString(c.format, "/a/%d%s.fwc"), c.expected) << c.format;
}

}  // namespace
}  // namespace tarnix
