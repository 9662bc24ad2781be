/*
 * Checks how per-profile lighting settings are stored as INI-style text and read back, against
 * real files in a temporary folder. Each test first calls EnsureDataFolder, then goes through the
 * ProfileSettingsFiles methods or plants raw file text to pin the exact format. Profiles 0 to 2
 * have their own files, while the file with suffix 3 is the template they are seeded from.
 */
#include "lighting/profile_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::TempFolder;

class ProfileSettingsTest : public ::testing::Test {
  protected:
    ProfileSettingsTest()
        : files_(folder_.File("data/Orvane"), folder_.File("Skins/UserDengColor_")) {
        // Only the template's folder is made here; data/Orvane is left to EnsureDataFolder.
        std::filesystem::create_directories(folder_.File("Skins"));
    }
    // Must stay declared before files_: members are initialised in declaration order, and files_
    // takes its paths from folder_.
    TempFolder folder_;
    ProfileSettingsFiles files_;
};

TEST_F(ProfileSettingsTest, FirstStartSeedsTheProfilesFromTheTemplateOnce) {
    // Line ends are mixed on purpose: a lone \n must become \r\n in the copies, and an existing
    // \r\n must not be doubled.
    folder_.Write("Skins/UserDengColor_3.userd", "[PRESENTMODE]\nmode=2\n[MODENAME]\n0=Aurora\r\n");
    files_.EnsureDataFolder();
    EXPECT_EQ(files_.ProfileSettingsPath(1), folder_.File("data/Orvane/UserDengColor_1.userd"));
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_EQ(TempFolder::Read(files_.ProfileSettingsPath(profile)),
                  "[PRESENTMODE]\r\nmode=2\r\n[MODENAME]\r\n0=Aurora\r\n");
    }
    files_.WritePresentMode(0, 1);
    // The template now says 0 and the edited profile 1, so the next reads show which source won: 1
    // means the edit was kept, 0 that the reset copied the current template.
    folder_.Write("Skins/UserDengColor_3.userd", "[PRESENTMODE]\nmode=0\n");
    files_.EnsureDataFolder();
    EXPECT_EQ(files_.ReadPresentMode(0), 1) << "an edited profile file stays as it is";
    files_.ResetProfileSettings(0);
    EXPECT_EQ(files_.ReadPresentMode(0), 0);
}

TEST_F(ProfileSettingsTest, MissingFileReadsAsDefaults) {
    files_.EnsureDataFolder();  // no template: empty files
    std::filesystem::remove(files_.ProfileSettingsPath(2));
    EXPECT_EQ(files_.ReadPresentMode(2), 0);
    EXPECT_EQ(files_.ReadLayoutName(2, 1), "0");
    EXPECT_EQ(files_.ReadKeyColor(2, 0, 64), (KeyColour{MakeColour(255, 0, 0), true}));
    const int positions[] = {64, 110};
    // A bulk read gives one default entry per position asked, even with no file.
    EXPECT_EQ(files_.ReadKeyColors(2, 0, positions), std::vector<KeyColour>(2));
    EXPECT_EQ(files_.ReadLayoutTools(2, 0), LayoutTools{});
    EXPECT_FALSE(files_.ReadLightingView());
}

TEST_F(ProfileSettingsTest, ValuesAreWrittenInTheirFormats) {
    files_.EnsureDataFolder();
    files_.WriteKeyColor(1, 2, 110, {MakeColour(0, 0, 255), false});
    files_.WriteLayoutTools(1, 2, {1, MakeColour(1, 2, 3), MakeColour(4, 5, 6)});
    files_.WriteLayoutName(1, 2, "Night");
    EXPECT_EQ(TempFolder::Read(files_.ProfileSettingsPath(1)),
              "[Mode2]\n110=0,0,255,0\ntool=1\njcolor=1,2,3\ncolor=4,5,6\n\n[MODENAME]\n2=Night\n");
    EXPECT_EQ(files_.ReadLayoutTools(1, 2),
              (LayoutTools{1, MakeColour(1, 2, 3), MakeColour(4, 5, 6)}));
    files_.WriteLightingView(true);
    EXPECT_TRUE(files_.ReadLightingView());
}

TEST_F(ProfileSettingsTest, ShortAndOddKeyColoursRead) {
    files_.EnsureDataFolder();
    // Missing numbers read as 0, so 12,34 has no blue and no follow. Junk gives colour 0, unlike
    // an absent key such as 9, which gives the default.
    folder_.Write("data/Orvane/UserDengColor_0.userd", "[Mode0]\n1=12,34\n2=1,2,3,5\n3=junk\n");
    EXPECT_EQ(files_.ReadKeyColor(0, 0, 1), (KeyColour{MakeColour(12, 34, 0), false}));
    EXPECT_EQ(files_.ReadKeyColor(0, 0, 2), (KeyColour{MakeColour(1, 2, 3), true}))
        << "any follow but 0 is 1";
    EXPECT_EQ(files_.ReadKeyColor(0, 0, 3), (KeyColour{0, false}));
    // A whole table read at once gives each position what it reads alone, in the order asked.
    const int positions[] = {3, 1, 9, 2};
    EXPECT_EQ(files_.ReadKeyColors(0, 0, positions),
              (std::vector<KeyColour>{
                  {0, false}, {MakeColour(12, 34, 0), false}, {}, {MakeColour(1, 2, 3), true}}));
}

TEST_F(ProfileSettingsTest, NumbersBeyondAByteSpillIntoTheNextAndWrapAt32Bits) {
    // Red is the low byte, green is shifted by 8 and blue by 16, keeping the low 32 bits. 300 is
    // 0x12C, so its high part lands in green; 2147483647 shifted by 8 is 0x7FFFFFFF00, cut to
    // 0xFFFFFF00.
    const struct {
        const char* value;
        ColourRef colour;
    } cases[] = {
        {"300,0,0", 0x12C},
        {"0,0,256", 0x1000000},
        {"-1,0,0", 0xFFFFFFFF},
        {"0,2147483647,0", 0xFFFFFF00},
        {"0,0,2147483647", 0xFFFF0000},
        {"-2147483648,-2147483648,-2147483648", 0x80000000},
    };
    std::string file = "[Mode0]\n";
    // The case index serves as the key position, so the read loop can find each case by it.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        file += std::to_string(i) + "=" + cases[i].value + ",1\n";
    files_.EnsureDataFolder();
    folder_.Write("data/Orvane/UserDengColor_0.userd", file + "jcolor=0,0,2147483647\n");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(files_.ReadKeyColor(0, 0, static_cast<int>(i)),
                  (KeyColour{cases[i].colour, true}))
            << cases[i].value;
    }
    EXPECT_EQ(files_.ReadLayoutTools(0, 0).base, 0xFFFF0000u);
}

}  // namespace
}  // namespace tarnix
