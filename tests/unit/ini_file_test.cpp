/*
 * Exercises INI access on real files in a temporary folder: reads with defaults, the length limit,
 * quote removal, text encodings, and writes. Reads must answer with the default when the path is
 * missing, a folder or a pipe. Writes are checked through the bytes on disk, the folder's
 * contents, the file mode and the link they went through.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/set_aside.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using namespace std::string_view_literals;
using testing::TempFolder;

class IniFileTest : public ::testing::Test {
  protected:
    // Every call writes the same file.ini, so a second call in a test replaces what the first
    // one's object reads. Finish reading one before making the next.
    CIniFile FileWith(std::string_view bytes) { return CIniFile(folder_.Write("file.ini", bytes)); }
    TempFolder folder_;
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    const CIniFile missing(folder_.File("absent.ini"));
    EXPECT_EQ(missing.ReadString("S", "K", "dflt"), "dflt");
    EXPECT_EQ(missing.Read("S", "K"), std::nullopt);
    const CIniFile file = FileWith("[S]\nK=v\n");
    EXPECT_EQ(file.ReadString("T", "K", "dflt"), "dflt");
    EXPECT_EQ(file.ReadString("S", "L", "dflt"), "dflt");
    EXPECT_EQ(file.ReadString("S", "K", "dflt"), "v");
}

TEST_F(IniFileTest, ValuesAreCutTo259Characters) {
    const std::string longValue(300, 'x');
    EXPECT_EQ(FileWith("[S]\nK=" + longValue + "\n").ReadString("S", "K", ""),
              std::string(259, 'x'));
    // Characters, not bytes: 300 two-byte characters keep 259 of them whole.
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4";
    // 600 bytes go in and 518 come out; a cut at 259 bytes would split the 130th character.
    EXPECT_EQ(FileWith("[S]\nK=" + umlauts + "\n").ReadString("S", "K", "").size(), 259u * 2);
}

TEST_F(IniFileTest, MatchingQuotesAroundAValueAreRemoved) {
    // Only a pair of the same quote character is taken off. A has its blanks kept by the quotes, C
    // has no closing quote, D opens with one kind and ends with the other, and E is present but
    // empty.
    const CIniFile file = FileWith("[S]\nA=\" spaced \"\nB='x'\nC=\"open\nD=' \"\nE=\"\"\n");
    EXPECT_EQ(file.ReadString("S", "A", ""), " spaced ");
    EXPECT_EQ(file.ReadString("S", "B", ""), "x");
    EXPECT_EQ(file.ReadString("S", "C", ""), "\"open");
    EXPECT_EQ(file.ReadString("S", "D", ""), "' \"");
    EXPECT_EQ(file.Read("S", "E"), "");
}

TEST_F(IniFileTest, ReadsUtf16FilesWithByteOrderMark) {
    // The same kind of text in both byte orders, told apart by the mark FF FE or FE FF. Neither
    // has a final newline, so the last value must end with the file.
    const CIniFile le = FileWith("\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE4\0"sv);
    EXPECT_EQ(le.ReadString("S", "K", ""), "\xC3\xA4");
    const CIniFile be = FileWith("\xFE\xFF\0[\0S\0]\0\n\0K\0=\0v"sv);
    EXPECT_EQ(be.ReadString("S", "K", ""), "v");
}

TEST_F(IniFileTest, BadBytesAndOddFilesGiveDefaultsOrCleanText) {
    // The stray byte FF turns into the replacement character EF BF BD and its neighbours survive.
    // The literal is split because a "b" right after \xFF would be read as another hex digit.
    EXPECT_EQ(FileWith("[S]\nK=a\xFF"
                       "b\n")
                  .ReadString("S", "K", ""),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(FileWith("\0\0\0\xFF\xFF\x01\x02"sv).ReadString("S", "K", "d"), "d");
    EXPECT_EQ(CIniFile(folder_.Folder()).ReadString("S", "K", "d"), "d");  // a folder
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(folder_.File("fifo").c_str(), 0600), 0);
    EXPECT_EQ(CIniFile(folder_.File("fifo")).ReadString("S", "K", "d"), "d");  // never blocks
}

// Reading stops at the limit; a write never rewrites such a file but keeps it aside whole.
TEST_F(IniFileTest, HugeFileIsReadUpToTheLimitAndKeptAsideByAWrite) {
    std::string huge = "[S]\nFIRST=1\n";
    // The semicolons alone fill the limit, which puts LAST beyond it while FIRST stays within
    // reach.
    huge += std::string(CIniFile::kMaxFileBytes, ';') + "\nLAST=2\n";
    const CIniFile file = FileWith(huge);
    EXPECT_EQ(file.ReadString("S", "FIRST", "d"), "1");
    EXPECT_EQ(file.ReadString("S", "LAST", "d"), "d");
    EXPECT_TRUE(file.WriteString("S", "NEW", "x"));
    // The file starts anew with just the written key; FIRST is not carried over, because the old
    // content lives on in the file set aside.
    EXPECT_EQ(TempFolder::Read(file.Path()), "[S]\nNEW=x\n");
    const std::vector<std::string> kept = TakeSetAsideFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(TempFolder::Read(kept[0]), huge);
}

TEST_F(IniFileTest, WritingCreatesTheFileAndKeepsOtherLines) {
    const CIniFile created(folder_.File("new.ini"));
    ASSERT_TRUE(created.WriteString("Mode2", "110", "0,0,255,0"));
    EXPECT_EQ(TempFolder::Read(created.Path()), "[Mode2]\n110=0,0,255,0\n");

    const std::string original = "[PRESENTMODE]\r\nmode=1\r\n\r\n[Mode0]\r\n5=1,2,3,1\r\n";
    const CIniFile file = FileWith(original);
    // MODE0 finds [Mode0], and the new key goes below that section's last line with CR LF like its
    // neighbours.
    ASSERT_TRUE(file.WriteString("MODE0", "tool", "1"));
    EXPECT_EQ(TempFolder::Read(file.Path()),
              "[PRESENTMODE]\r\nmode=1\r\n\r\n[Mode0]\r\n5=1,2,3,1\r\ntool=1\r\n");
    EXPECT_EQ(file.ReadString("Mode0", "TOOL", ""), "1");
}

TEST_F(IniFileTest, FailedWriteLeavesNoTrace) {
    // A write creates a missing file but not the folders above it.
    const CIniFile inMissingFolder(folder_.File("no/such/folder.ini"));
    EXPECT_FALSE(inMissingFolder.WriteString("S", "K", "v"));
    const CIniFile file = FileWith("[S]\nK=v\n");
    ASSERT_TRUE(file.WriteString("S", "K", "w"));
    // The one entry is file.ini. Anything more would be a leftover of the successful write or a
    // folder made by the failed one.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Folder()))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(IniFileTest, WriteKeepsPermissionsAndFollowsLinks) {
    const CIniFile file = FileWith("[S]\nK=v\n");
    ASSERT_EQ(::chmod(file.Path().c_str(), 0640), 0);
    std::filesystem::create_symlink(file.Path(), folder_.File("link.ini"));
    // Writing through the link must change the file it points to. Replacing the link itself would
    // leave the target with the old value and turn the link into a plain file.
    ASSERT_TRUE(CIniFile(folder_.File("link.ini")).WriteString("S", "K", "w"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_.File("link.ini")));
    EXPECT_EQ(file.ReadString("S", "K", ""), "w");
    struct stat info {};
    ASSERT_EQ(::stat(file.Path().c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions set above.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace tarnix
