/*
 * Runs small INI texts through parsing, lookup, changing and serializing, all in memory. Lookup
 * rows pair a text with a section, a key and the value expected; write rows pair the text before
 * one Set with the exact bytes after it. A last test takes a UTF-16 text through both paths.
 */
#include "platform/ini_document.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace tarnix {
namespace {

using namespace std::string_view_literals;

// GoogleTest wants parameter names made of letters, digits and underscores and distinct within a
// suite, so "utf-8 byte-order mark" becomes utf_8_byte_order_mark. Labels that differ only in
// punctuation would collide.
template <typename Info>
std::string CaseName(const Info& info) {
    std::string name = info.param.name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

struct LookupCase {
    const char* name;
    std::string_view file;
    std::string_view section;
    std::string_view key;
    // No value means the key is not found; a key with nothing after its equals sign is found and
    // gives an empty text.
    std::optional<std::string_view> expected;
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsAsThePrivateProfileReaderDoes) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(IniDocument::Parse(c.file).Find(c.section, c.key), c.expected);
}

// With B=2 in a second [S], looking up B finds nothing, because the search ends with the first
// section of that name. The binary row needs the sv suffix, since a plain literal would end at its
// first zero byte.
const LookupCase kLookupCases[] = {
    {"plain", "[TEXT]\nA=1\n", "TEXT", "A", "1"},
    {"names ignore case", "[Text]\nmain_caption=Hi\n", "TEXT", "MAIN_CAPTION", "Hi"},
    {"blanks trimmed", "  [ TEXT ]  \n\t KEY \t=  two words \t\n", "TEXT", "KEY", "two words"},
    {"first key wins", "[S]\nK=first\nK=second\n", "S", "K", "first"},
    {"only first section searched", "[S]\nA=1\n[S]\nB=2\n", "S", "B", std::nullopt},
    {"later section not confused", "[A]\nK=a\n[B]\nK=b\n", "B", "K", "b"},
    {"empty value is present", "[S]\nK=\n", "S", "K", ""},
    {"value keeps later equals", "[S]\nK=a=b\n", "S", "K", "a=b"},
    {"CR LF endings", "[S]\r\nK=v\r\nL=w\r\n", "S", "L", "w"},
    {"no final newline", "[S]\nK=last", "S", "K", "last"},
    {"line without equals ignored", "[S]\nstray text\nK=v\n", "S", "stray text", std::nullopt},
    {"stray text does not hide keys", "[S]\nstray text\nK=v\n", "S", "K", "v"},
    {"comment line", "[S]\n;K=hidden\nK=shown\n", "S", "K", "shown"},
    {"header without bracket", "[S\nK=v\n", "S", "K", "v"},
    {"text after bracket ignored", "[S] trailing\nK=v\n", "S", "K", "v"},
    {"key before any section", "K=v\n[S]\n", "S", "K", std::nullopt},
    {"missing section", "[S]\nK=v\n", "T", "K", std::nullopt},
    {"missing key", "[S]\nK=v\n", "S", "L", std::nullopt},
    {"empty file", "", "S", "K", std::nullopt},
    {"utf-8 byte-order mark", "\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "v"},
    {"lone carriage return at the end", "[S]\nK=v\r", "S", "K", "v"},
    {"binary", "\0\x01[\xFF]\0=\n"sv, "S", "K", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniLookup, ::testing::ValuesIn(kLookupCases),
                         CaseName<::testing::TestParamInfo<LookupCase>>);

struct WriteCase {
    const char* name;
    std::string_view before;
    std::string_view section;
    std::string_view key;
    std::string_view value;
    std::string_view after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyTheOneKey) {
    const WriteCase& c = GetParam();
    IniDocument document = IniDocument::Parse(c.before);
    document.Set(c.section, c.key, c.value);
    EXPECT_EQ(document.Serialize(), c.after);
}

// A replaced line is written afresh: "  K = old  " becomes "K=new", losing its blanks but keeping
// its line ending and the file's capital K, though the call says k. A new section first ends the
// last line, then adds a blank line, in the file's own CR LF. A line break inside a value becomes
// a blank.
const WriteCase kWriteCases[] = {
    {"new document", "", "S", "K", "v", "[S]\nK=v\n"},
    {"replace keeps every other byte", "; comment\r\n[S]\r\n  K = old  \r\nL=x\r\n\r\n[T]\r\nK=y",
     "s", "k", "new", "; comment\r\n[S]\r\nK=new\r\nL=x\r\n\r\n[T]\r\nK=y"},
    {"new key after the section's last key", "[S]\nA=1\n\n[T]\nB=2\n", "S", "C", "3",
     "[S]\nA=1\nC=3\n\n[T]\nB=2\n"},
    {"new key in an empty section", "[S]\n[T]\n", "S", "K", "v", "[S]\nK=v\n[T]\n"},
    {"new section follows CR LF", "[S]\r\nA=1", "T", "K", "v", "[S]\r\nA=1\r\n\r\n[T]\r\nK=v\r\n"},
    {"new key at the end without newline", "[S]\nA=1", "S", "K", "v", "[S]\nA=1\nK=v"},
    {"line breaks cannot add keys", "", "S", "K", "a\nInjected=1", "[S]\nK=a Injected=1\n"},
    {"byte-order mark kept", "\xEF\xBB\xBF[S]\nK=1\n", "S", "K", "2", "\xEF\xBB\xBF[S]\nK=2\n"},
    {"malformed bytes elsewhere kept", "[S]\nX=\xFF\xFE\nK=1\n", "S", "K", "2",
     "[S]\nX=\xFF\xFE\nK=2\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, ::testing::ValuesIn(kWriteCases),
                         CaseName<::testing::TestParamInfo<WriteCase>>);

TEST(IniDocument, Utf16FileStaysUtf16AfterAWrite) {
    // The character stored as C4 00 must come back as UTF-8 C3 84, and the added line must use two
    // bytes per character and CR LF like the rest.
    const std::string_view utf16 = "\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xC4\0\r\0\n\0"sv;
    IniDocument document = IniDocument::Parse(utf16);
    EXPECT_EQ(document.Find("S", "K"), "\xC3\x84");
    document.Set("S", "L", "x");
    EXPECT_EQ(document.Serialize(),
              "\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xC4\0\r\0\n\0L\0=\0x\0\r\0\n\0"sv);
}

}  // namespace
}  // namespace tarnix
