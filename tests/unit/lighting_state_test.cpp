/*
 * Checks the lighting page's state against reads built by hand, with no keyboard attached. ReadOf
 * and Record make a status block and one profile's record; TakeRead loads them, and the tests
 * compare the state's fields or the write batches returned by SelectMode, Edit and ResetDefaults.
 * The page profile must be set before the read, because it picks the record that is shown and the
 * address that edits go to. The remaining tests cover the free functions for the colour fields and
 * the per-mode control tables, which need no state.
 */
#include "lighting/lighting_state.h"

#include <gtest/gtest.h>

#include "lighting/lighting_modes.h"

namespace tarnix {
namespace {

// A keyboard offering `modes` in its status slots, with profile `p`'s record filled by `fill`.
LightingRead ReadOf(std::vector<int> modes, int profile, LightingRecord record) {
    // `modes` must fit in the kModeCount slots and `profile` must be 0 to 2, since neither index
    // is checked here.
    LightingRead read;
    read.status = StatusBlock{};
    // Slots without a mode hold 0xFE and are left out of Modes(), so a test sees just the modes it
    // passed in.
    for (std::size_t slot = 0; slot < StatusFields::kModeCount; ++slot)
        (*read.status)[StatusFields::kModes + slot] = 0xFE;
    for (std::size_t i = 0; i < modes.size(); ++i)
        (*read.status)[StatusFields::kModes + i] = static_cast<std::uint8_t>(modes[i]);
    // The other two profiles keep records of zeros, so a state that took the wrong profile would
    // show mode 0.
    read.records = std::array<LightingRecord, 3>{};
    (*read.records)[static_cast<std::size_t>(profile)] = record;
    return read;
}

// Bytes that are not listed stay 0, so a test names just the offsets it is about.
LightingRecord Record(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    LightingRecord record{};
    for (const auto& [offset, value] : bytes)
        record[offset] = value;
    return record;
}

TEST(LightingStateTest, ReloadKeepsModesInSlotOrderAndClipsWhatTheViewCannotShow) {
    LightingState state;
    state.pageProfile = 2;
    // Offset 0 is the mode, 2 the speed, 4 the multicolour flag, 15 the report rate and 17 the
    // colour choice. The flag byte 9 counts as on because it is not 0. The two clipped values
    // differ in kind: report rate 6 falls to the maximum 3, while colour choice 4 falls back to 0.
    ASSERT_TRUE(
        state.TakeRead(ReadOf({3, 20, 7}, 2, Record({{0, 7}, {2, 2}, {4, 9}, {15, 6}, {17, 4}}))));
    EXPECT_EQ(state.Modes(), (std::vector<int>{3, 20, 7}));
    EXPECT_EQ(state.mode, 7);
    EXPECT_EQ(state.speed, 2);
    EXPECT_TRUE(state.multicolour);
    EXPECT_EQ(state.reportRate, 3) << "a report rate above 3 shows as 3";
    EXPECT_EQ(state.colourChoice, 0) << "a colour choice above 3 is shown and stored as 0";

    // A status that cannot be read empties the mode list and keeps the values.
    EXPECT_FALSE(state.TakeRead({}));
    EXPECT_TRUE(state.Modes().empty());
    EXPECT_EQ(state.mode, 7);
    // Records that could not be read are not taken.
    LightingRead partial = ReadOf({1}, 2, Record({{0, 1}}));
    // The status is still there, so the read succeeds and replaces the mode list, but the mode
    // stays 7 although the dropped record said 1.
    partial.records.reset();
    EXPECT_TRUE(state.TakeRead(partial));
    EXPECT_EQ(state.Modes(), std::vector<int>{1});
    EXPECT_EQ(state.mode, 7);
}

TEST(LightingStateTest, EditsWriteTheViewsBytesAtThePageProfilesRecord) {
    LightingState state;
    state.pageProfile = 1;
    ASSERT_TRUE(state.TakeRead(ReadOf({1, 4, 19, 20}, 1, Record({{0, 4}, {1, 4}, {2, 2}}))));
    // Records lie 42 bytes apart, so profile 1 starts at 42 and an offset in the record is added
    // to that.
    const std::uint16_t base = 42;
    // Mode 4 is written although it is already the loaded mode. Mode 1 also writes the multicolour
    // flag at offset 4, because its writesMulticolour is set and that of mode 4 is not.
    EXPECT_EQ(state.SelectMode(4), (std::vector<SettingsBatch>{{{base, {4}}}}));
    EXPECT_EQ(state.SelectMode(1), (std::vector<SettingsBatch>{{{base, {1}}, {base + 4, {0}}}}));
    EXPECT_TRUE(state.previewRestart);

    // The speed slider at positions 0, 2 and 5 writes 5, 3 and 0; the same value again nothing.
    for (const auto& [position, value] : {std::pair{0, 5}, {2, 3}, {5, 0}}) {
        LightingChange change;
        change.speed = 5 - position;
        EXPECT_EQ(state.Edit(change),
                  (std::vector<SettingsBatch>{{{base + 2, {static_cast<std::uint8_t>(value)}}}}));
    }
    // The loop left the speed at 0, and without writeUnchanged an equal value gives no batch.
    LightingChange same;
    same.speed = 0;
    EXPECT_TRUE(state.Edit(same).empty());

    // Clicks write even an unchanged value; a colour turns multicolour off in the same write.
    LightingChange colour;
    colour.colour = std::array<std::uint8_t, 3>{0, 0, 255};
    colour.writeUnchanged = true;
    // The flag at offset 4 and the colour at offsets 5 to 7 are neighbours, so they go out as one
    // four-byte write.
    EXPECT_EQ(state.Edit(colour), (std::vector<SettingsBatch>{{{base + 4, {0, 0, 0, 255}}}}));
    EXPECT_FALSE(state.multicolour);

    // A mode outside the table writes nothing but is the state's mode.
    EXPECT_TRUE(state.SelectMode(19).empty());
    EXPECT_EQ(state.mode, 19);
    EXPECT_TRUE(ControlsShownFor(19).empty());
}

// Profile 2 starts at 2 * 42 = 84, and the report rate at offset 15 makes 99.
TEST(LightingStateTest, ReportRateOfTheThirdProfileLandsAtAddress99) {
    LightingState state;
    state.pageProfile = 2;
    ASSERT_TRUE(state.TakeRead(ReadOf({1}, 2, Record({{0, 1}}))));
    LightingChange change;
    change.reportRate = 2;
    change.writeUnchanged = true;
    EXPECT_EQ(state.Edit(change), (std::vector<SettingsBatch>{{{99, {2}}}}));
}

TEST(LightingStateTest, DefaultsRecordCoversThirtyFiveBytes) {
    LightingState state;
    state.pageProfile = 1;
    // Offset 20 lies inside the 35 default bytes and must become 0; offset 40 lies beyond them and
    // must keep its 7.
    ASSERT_TRUE(state.TakeRead(ReadOf({1}, 1, Record({{0, 6}, {20, 9}, {40, 7}}))));
    const std::vector<SettingsBatch> batches = state.ResetDefaults();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 1u);
    std::vector<std::uint8_t> expected(35, 0);
    // In record order this is mode 1, speed 2 at offset 2, the multicolour flag on (255) at offset
    // 4 and a colour of 255, 255, 255. The other 27 bytes are 0.
    const std::uint8_t start[] = {1, 4, 2, 0, 255, 255, 255, 255};
    std::copy(std::begin(start), std::end(start), expected.begin());
    EXPECT_EQ(batches[0][0], (SettingsWrite{42, expected}));
    EXPECT_EQ(state.mode, 1);
    EXPECT_EQ(state.speed, 2);
    EXPECT_EQ(state.records[1][40], 7) << "bytes past the defaults stay";
}

// Characters that are not digits are dropped wherever they stand, so "-5" gives 5 and "1a2" gives
// 12. The long runs of nines fit no integer type, so the clipping must not depend on converting
// the whole text first.
TEST(LightingStateTest, ColourFieldsEndAsANumberUpTo255) {
    const std::pair<const char*, const char*> cases[] = {
        {"300", "255"},
        {"255", "255"},
        {"12", "12"},
        {"", "0"},
        {"abc", "0"},
        {"-5", "5"},
        {"1a2", "12"},
        {"007", "7"},
        {"256", "255"},
        {"999999999999999999999999999999999999999999999999999999999999999999999999", "255"}};
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(ColourFieldText(typed), shown) << typed;
    EXPECT_EQ(ColourFieldText(std::string(300, '9')), "255");
}

TEST(LightingModesTest, EachModeShowsItsControls) {
    const auto shows = [](int mode, int id) {
        const std::vector<int> ids = ControlsShownFor(mode);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    EXPECT_TRUE(shows(1, 1149) && shows(1, 1155) && shows(1, 1179));
    EXPECT_TRUE(shows(6, 1152) && !shows(6, 1179) && !shows(6, 1155));
    EXPECT_TRUE(shows(17, 1194) && shows(17, 1146) && !shows(17, 1179));
    EXPECT_TRUE(shows(20, 1198) && shows(20, 1178));
    EXPECT_TRUE(shows(12, 1150) && !shows(12, 1155));
    EXPECT_FALSE(shows(10, 1149));
    // This list and the next cover modes 1 to 20 except 19, which is outside the table. A mode
    // that moves between them changes what SelectMode writes.
    for (int mode : {1, 2, 3, 5, 7, 8, 9, 13, 14, 15})
        EXPECT_TRUE(ModeControlsOf(mode).writesMulticolour) << mode;
    for (int mode : {4, 6, 10, 11, 12, 16, 17, 18, 20})
        EXPECT_FALSE(ModeControlsOf(mode).writesMulticolour) << mode;
    EXPECT_EQ(std::string(DirectionPlaceKeys(12)[1]), "CONTROL_BLFXLStaPic3");
    EXPECT_EQ(std::string(DirectionPictureNames(DirectionPictures::kLeftRight, 255)[0]),
              "leftdown.bmp");
    EXPECT_EQ(std::string(DirectionPictureNames(DirectionPictures::kLeftRight, 0)[1]),
              "rightdown.bmp");
}

}  // namespace
}  // namespace tarnix
