/*
 * Checks the byte layout of a configuration archive, the damage that makes one unreadable, and the
 * file operations built on the format. The format tests serialize a configuration, then compare
 * bytes at fixed offsets or parse them back; the file tests go through a temporary folder and a
 * prompt that records its messages. Serializing also writes text offsets into the configuration it
 * is given, so the tests compare against that configuration after the call. An archive without
 * macros and texts has 32832 bytes: a 32-byte header, a 32-byte block header and 2048 records of
 * 16 bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "fake_texts.h"
#include "model/archive_file.h"
#include "model/archive_format.h"
#include "model/keyboard_sync.h"
#include "recording_prompt.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TempFolder;

Bytes HeaderBytes(const Bytes& archive) {
    return Bytes(archive.begin(), archive.begin() + 32);
}

TEST(ArchiveFormat, FreshArchiveBytes) {
    std::unique_ptr<KeyboardConfig> fresh = FreshConfig();
    const Bytes bytes = SerializeArchive(*fresh);
    ASSERT_EQ(bytes.size(), 32832u);
    // Numbers are little-endian: 0x8040 at byte 8 is the total size 32832, and 0x0800 at byte 12
    // is the record count 2048.
    Bytes header = {0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00,
                    0x40, 0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00};
    header.resize(31, 0);
    // The last header byte is the low byte of the sum of the 31 before it: they add up to 0x176,
    // which leaves 0x76.
    header.push_back(0x76);
    EXPECT_EQ(HeaderBytes(bytes), header);
    // The block's own length, 0x8020 or 32800, takes in its 32-byte header and the 32768 bytes of
    // records, but not the archive header.
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 40),
              (Bytes{0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00}));
    // Record 256 starts at 64 + 16 * 256, and its G-key code sits at byte 2 of the record, low
    // byte first, so 0x0301 shows as 0x01 here.
    EXPECT_EQ(bytes[64 + 16 * 256 + 2], 0x01) << "G-key code 0x0301 of layer 0";
    EXPECT_EQ(bytes[64 + 16 * (512 + 256) + 2], 0x00) << "only layer 0 carries G-key codes";
    EXPECT_EQ(CheckArchive(bytes), ArchiveCheck::Valid);
}

TEST(ArchiveFormat, HeaderOfTwoMacrosAndATenBytePool) {
    ArchiveHeader header;
    WriteArchiveHeader(header, 2, 10);
    Bytes bytes(32);
    std::memcpy(bytes.data(), &header, 32);
    // Byte 14 holds the macro count and byte 16 the pool length. The total 0x17E4A is 97866: 32832
    // for the empty archive, 10 for the pool and 2 * 32512 for the macros.
    Bytes expected = {0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0x4A, 0x7E,
                      0x01, 0x00, 0x00, 0x08, 0x02, 0x00, 0x0A, 0x00, 0x00, 0x00};
    expected.resize(31, 0);
    expected.push_back(0x8B);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(header.totalSize, 97866u);
}

TEST(ArchiveFormat, TextsArePackedInRecordOrder) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    // The 999 is a stale value that serializing has to replace with the text's real offset in the
    // pool.
    config->Table()[5] = {AssignText, 0, 999, 0, 0};
    config->texts[5] = {true, u"ab"};
    config->Table()[700] = {AssignLaunch, 0, 0, 0, 0};
    config->texts[700] = {true, u"/usr/bin/x"};
    const Bytes bytes = SerializeArchive(*config);
    EXPECT_EQ(config->Table()[5].value, 0u);
    EXPECT_EQ(config->Table()[700].value, 6u) << "after \"ab\" and its terminator";
    // Texts are stored as UTF-16 with a two-byte terminator: "ab" takes 3 * 2 = 6 bytes and the
    // ten-character path 11 * 2 = 22.
    ASSERT_EQ(bytes.size(), 32832u + 6 + 22);
    EXPECT_EQ(Bytes(bytes.begin() + 32832, bytes.begin() + 32838), (Bytes{'a', 0, 'b', 0, 0, 0}));
}

TEST(ArchiveFormat, RoundTripKeepsTableMacrosAndTexts) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    config->Table()[30] = {AssignKey, 0, 48, 0, 0};
    config->Table()[1024 + 256] = {AssignMacro, 3, 2, 0, 0};
    config->Table()[1500] = {AssignLaunch, 0, 0, 0, 0};
    config->texts[1500] = {true, u"\u00e4pp"};
    config->Table()[1501] = {AssignText, 0, 0, 0, 0};
    // A used slot with an empty text is not the same as an unused one. It still takes a terminator
    // in the pool and must come back as used.
    config->texts[1501] = {true, u""};
    config->macros.resize(2);
    config->macros[1].id = 2;
    config->macros[1].SetName(u"second");
    config->macros[1].actionCount = 1;
    config->macros[1].actions[0] = {30, 30, 1};
    const Bytes bytes = SerializeArchive(*config);
    std::unique_ptr<KeyboardConfig> loaded = ParseArchive(bytes);
    ASSERT_TRUE(loaded);
    // The whole tables can be compared because serializing has already put the pool offsets into
    // the source: 0 for record 1500 and 8 for record 1501.
    EXPECT_EQ(loaded->Table(), config->Table());
    ASSERT_EQ(loaded->macros.size(), 2u);
    EXPECT_EQ(loaded->macros[1].Name(), u"second");
    EXPECT_EQ(loaded->macros[1].actions[0], (MacroAction{30, 30, 1}));
    EXPECT_EQ(loaded->texts[1500].text, u"\u00e4pp");
    EXPECT_TRUE(loaded->texts[1501].used);
    EXPECT_EQ(loaded->TextBytes(), config->TextBytes());
}

TEST(ArchiveFormat, FilesThatDoNotHoldTogetherAreRefused) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    config->Table()[7] = {AssignText, 0, 0, 0, 0};
    config->texts[7] = {true, u"hi"};
    const Bytes good = SerializeArchive(*config);
    // The unchanged archive must parse first, otherwise the refusals below would prove nothing.
    ASSERT_TRUE(ParseArchive(good));

    // Overwrites the value of record 7, its text offset, at byte 64 + 16 * 7 + 4 = 180. The header
    // is untouched, so its checksum still matches.
    const auto withRecordValue = [&](std::uint32_t value) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + 64 + 16 * 7 + 4, &value, 4);
        return bytes;
    };
    Bytes unterminated = good;
    unterminated[unterminated.size() - 2] = 'x';  // the terminator of the only text
    Bytes moreMacros = good;
    moreMacros[14] = 1;  // one macro the file does not hold
    Bytes tooManyMacros = good;
    tooManyMacros[14] = 101;
    // The pool holds "hi" and its terminator, 6 bytes, so offset 6 is the first one outside it. A
    // length of 32831 is one byte less than the header and the table need.
    const std::pair<const char*, Bytes> cases[] = {
        {"offset outside the pool", withRecordValue(100)},
        {"offset at the pool's end", withRecordValue(6)},
        {"text not terminated in the pool", unterminated},
        {"macro count larger than the file", moreMacros},
        {"more than 100 macros", tooManyMacros},
        {"shorter than the block", Bytes(good.begin(), good.begin() + 32831)},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(ParseArchive(bytes)) << what;
    // Text units are two bytes wide, so offset 1 becomes 0 and finds "hi" again.
    EXPECT_TRUE(ParseArchive(withRecordValue(1))) << "an odd offset is rounded down";
}

class ArchiveFileTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        return folder_.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    TempFolder folder_;
    testing::RecordingPrompt prompt_;
    const testing::FakeTexts texts_{
        testing::FakeTexts::Table{{"PROFILE_FORMAT_ERROR", "Not an archive: %s"}}};
};

TEST_F(ArchiveFileTest, ValidationResultsAndMessages) {
    std::unique_ptr<KeyboardConfig> fresh = FreshConfig();
    const Bytes good = SerializeArchive(*fresh);
    Bytes badChecksum = good;
    // Changes the stored checksum alone, so the header bytes no longer add up to it.
    badChecksum[31] += 1;
    Bytes badFlag = good;
    badFlag[30] = 2;
    // The flag byte goes from 0 to 2, so the checksum is raised by 2 as well. Without that the
    // archive would fail as a checksum error and never show the flag result.
    badFlag[31] += 2;
    Bytes longer = good;
    // Bytes after the total size given in the header do not make an archive invalid.
    longer.resize(good.size() + 100);
    struct Case {
        const char* name;
        Bytes bytes;
        int result;
        ArchiveCheck check;
        bool message;
    };
    // A file that is too short is refused without a message, while a wrong checksum or flag shows
    // exactly one.
    const Case cases[] = {
        {"good", good, kArchiveValid, ArchiveCheck::Valid, false},
        {"longer than its total", longer, kArchiveValid, ArchiveCheck::Valid, false},
        {"one byte short", Bytes(good.begin(), good.end() - 1), kArchiveInvalid,
         ArchiveCheck::TooShort, false},
        {"checksum off by one", badChecksum, kArchiveInvalid, ArchiveCheck::Checksum, true},
        {"flag 2", badFlag, kArchiveInvalid, ArchiveCheck::Flag, true},
    };
    for (const Case& c : cases) {
        // The prompt gathers messages across calls, so it is emptied before each case to make the
        // count belong to that case.
        prompt_.Clear();
        const std::string path = Write(std::string(c.name) + ".fwc", c.bytes);
        const ArchiveValidation validation = ValidateArchive(path, texts_, prompt_);
        EXPECT_EQ(validation.result, c.result) << c.name;
        EXPECT_EQ(validation.check, c.check) << c.name;
        EXPECT_EQ(prompt_.Shown().size(), c.message ? 1u : 0u) << c.name;
        if (c.message && !prompt_.Shown().empty()) {
            EXPECT_EQ(prompt_.Shown()[0], "Not an archive: " + path);
        }
    }
    EXPECT_EQ(ValidateArchive(folder_.File("absent.fwc"), texts_, prompt_).result, kArchiveInvalid);
}

TEST_F(ArchiveFileTest, WriteThenLoadAndReadOnlyFilesLoad) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    config->Table()[30] = {AssignKey, 0, 48, 0, 0};
    const std::string path = folder_.File("backup.fwc");
    ASSERT_TRUE(WriteArchive(path, *config));
    // Loading must open the file for reading alone, so that a write-protected backup can still be
    // loaded.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::unique_ptr<KeyboardConfig> loaded = LoadArchive(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Table()[30], (KeyAssignment{AssignKey, 0, 48, 0, 0}));
    EXPECT_FALSE(LoadArchive(folder_.File("absent.fwc")));
}

TEST(ArchiveDisplayName, TheWorkingArchiveIsNamedForItsProfileAndOthersByTheirFile) {
    const testing::FakeTexts texts{
        testing::FakeTexts::Table{{"PROFILE_WORKING_NAME", "Profile %d (working copy)"}}};
    const std::string data = "/home/u/.local/share/Orvane";
    const struct {
        std::string path;
        int profile;
        std::string shown;
    } cases[] = {
        {WorkingArchivePath(data), 0, "Profile 1 (working copy)"},
        {WorkingArchivePath(data), 2, "Profile 3 (working copy)"},
        {data + "/Gaming.fwc", 1, "Gaming"},
        {"/elsewhere/$Profile0", 0, "$Profile0"},  // only our own working archive is renamed
        {"/a/b.c/archive.v2.fwc", 0, "archive.v2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveDisplayName(texts, c.path, data, c.profile), c.shown) << c.path;
}

TEST_F(ArchiveFileTest, WorkingArchiveIsSavedOnlyWhenItExists) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    const std::string working = WorkingArchivePath(folder_.Folder());
    // Saving reports failure while the working archive is absent; MakeFreshArchive has to put it
    // there first.
    EXPECT_FALSE(SaveWorkingArchive(working, *config));
    ASSERT_TRUE(MakeFreshArchive(working));
    EXPECT_EQ(TempFolder::Read(working).size(), 32832u);
    EXPECT_TRUE(SaveWorkingArchive(working, *config));
}

TEST_F(ArchiveFileTest, DiscardingChangesReloadsTheWorkingArchiveOrKeepsWhatIsThere) {
    const ProfileSettingsFiles files(folder_.File("data"), folder_.File("Skins/UserDengColor_"));
    ConfigStore store;
    // An edit made in memory, which the failed reload must leave alone and the later successful
    // one must replace.
    store.Config().Table()[30] = {AssignKey, 0, 48, 0, 0};
    EXPECT_FALSE(ReloadWorkingArchive(store, files)) << "no working archive yet";
    EXPECT_EQ(store.Config().Table()[30].type, AssignKey);

    std::unique_ptr<KeyboardConfig> applied = FreshConfig();
    applied->Table()[30] = {AssignFunction, 0, 2, 0, 0};
    ASSERT_TRUE(WriteArchive(WorkingArchivePath(files.DataFolder()), *applied));
    EXPECT_TRUE(ReloadWorkingArchive(store, files));
    EXPECT_EQ(store.Config().Table()[30].type, AssignFunction);
}

}  // namespace
}  // namespace tarnix
