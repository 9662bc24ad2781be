/*
 * Checks the planning of lighting changes as a pure calculation: a stored record, a profile
 * number, the wanted change and the offered modes go in, and batches of address and byte writes,
 * the resulting record or an error come out. A write's address is the profile number times 42 plus
 * the offset inside the record. Accepted changes are compared batch by batch, and their writes are
 * replayed on the old record to check the new one. Refused changes must yield no batch at all. A
 * last test covers how the offered modes are read from the status block.
 */
#include "lighting/lighting_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarnix {
namespace {

// The factory record: mode 1, brightness 4, speed 2, direction 0, multicolour on (255), white.
LightingRecord FactoryRecord() {
    // The braces zero the whole record, so the bytes after the eight set below start at 0. Among
    // them are the report rate at offset 15 and the colour choice at offset 17.
    LightingRecord record{};
    const std::uint8_t start[] = {1, 4, 2, 0, 255, 255, 255, 255};
    std::copy(std::begin(start), std::end(start), record.begin());
    return record;
}

// Takes the record by value and returns the altered copy, so calls can be nested and the factory
// record stays as it was: With(With(factory, 0, 4), 4, 0) is mode 4 with multicolour off.
LightingRecord With(LightingRecord record, std::size_t offset, std::uint8_t value) {
    record[offset] = value;
    return record;
}

// The refusal test relies on two things here: 14 is absent, and 19 is present although it has no
// controls.
const std::vector<int> kOffered = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20};

// The fields left unset ask for nothing, so a plan made from this touches the mode and at most the
// multicolour byte that goes with it.
LightingChange ModeChange(int mode) {
    LightingChange change;
    change.mode = mode;
    return change;
}

// batches serves twice: as the expected plan and as the writes from which the expected record is
// built.
struct Case {
    std::string name;
    LightingRecord record;
    int profile;
    LightingChange change;
    std::vector<SettingsBatch> batches;
};

// The nested braces read from outside in as batches, the writes of one batch, then one write as an
// address and its bytes. Batches and writes are compared in order, so a plan with the right bytes
// in another order fails.
std::vector<Case> Cases() {
    const LightingRecord factory = FactoryRecord();
    const LightingRecord mode4Single = With(With(factory, 0, 4), 4, 0);
    const std::array<std::uint8_t, 3> blue = {0, 0, 0xFF};
    const std::array<std::uint8_t, 3> white = {0xFF, 0xFF, 0xFF};
    std::vector<Case> cases;
    cases.push_back({"mode without multicolour switch writes only the mode",
                     factory,
                     0,
                     ModeChange(4),
                     {{{0, {4}}}}});
    // The record already holds 0 at offset 4, yet the byte is written again: with such a mode it
    // goes along whether or not it changes.
    cases.push_back({"mode with the switch also writes the multicolour state, one batch",
                     mode4Single,
                     0,
                     ModeChange(1),
                     {{{0, {1}}, {4, {0}}}}});
    // Profile 1 starts at 42, so the mode lands on 42 and the multicolour byte on 42 + 4 = 46. The
    // stored 255 means on and is written as 1.
    cases.push_back({"multicolour 255 is written back as 1 with a mode",
                     With(factory, 0, 4),
                     1,
                     ModeChange(13),
                     {{{42, {13}}, {46, {1}}}}});
    cases.push_back({"mode 10 has a colour but writes only the mode",
                     factory,
                     0,
                     ModeChange(10),
                     {{{0, {10}}}}});
    // An unchanged mode also drops the multicolour byte that would have gone with it, so the plan
    // is empty.
    cases.push_back({"the mode the record holds writes nothing", factory, 0, ModeChange(1), {}});
    {
        LightingChange change;
        change.speed = 3;
        cases.push_back({"a changed speed", factory, 0, change, {{{2, {3}}}}});
        change.speed = 2;
        cases.push_back({"an unchanged speed writes nothing", factory, 0, change, {}});
    }
    {
        // The report rate sits at offset 15, and profile index 2 starts at 2 * 42 = 84, which
        // makes 99.
        LightingChange change;
        change.reportRate = 2;
        cases.push_back({"profile 3 writes at 84 + offset", factory, 2, change, {{{99, {2}}}}});
    }
    {
        // A colour is written as four bytes from offset 4: a 0 that switches multicolour off, then
        // red, green and blue. That is why the record's own white still needs a write while
        // multicolour is on, and none once it is off.
        LightingChange change;
        change.colour = white;
        cases.push_back({"the record's colour while multicolour is on turns it off",
                         factory,
                         0,
                         change,
                         {{{4, {0, 0xFF, 0xFF, 0xFF}}}}});
        cases.push_back({"the record's colour with multicolour off writes nothing",
                         With(factory, 4, 0),
                         0,
                         change,
                         {}});
        change.colour = blue;
        cases.push_back({"another colour with multicolour off",
                         With(factory, 4, 0),
                         0,
                         change,
                         {{{4, {0, 0, 0, 0xFF}}}}});
        // The colour write clears offset 4, so multicolour must follow in a later batch; the other
        // way round, the record would end with it off.
        change.multicolour = true;
        cases.push_back({"colour then multicolour on: two batches",
                         With(factory, 4, 0),
                         0,
                         change,
                         {{{4, {0, 0, 0, 0xFF}}}, {{4, {1}}}}});
    }
    {
        // Any stored value that means on counts as equal to a wish for on: 255 is not rewritten as
        // 1 just to tidy it, as it is when a mode goes with it.
        LightingChange change;
        change.multicolour = false;
        cases.push_back({"multicolour off", factory, 0, change, {{{4, {0}}}}});
        change.multicolour = true;
        cases.push_back({"multicolour on while on (255) writes nothing", factory, 0, change, {}});
    }
    {
        LightingChange change;
        // The 17 in the expected write is the offset of the colour choice in profile 0. It is not
        // the mode, which happens to be 17 in this record as well.
        change.colourChoice = 3;
        cases.push_back({"colour choice", With(factory, 0, 17), 0, change, {{{17, {3}}}}});
    }
    {
        // Profile 1 adds 42 to each offset. The multicolour byte at 46 is written three times:
        // with the mode as the record's state, as 0 in front of the colour, and last as the 1 that
        // was asked for.
        LightingChange change;
        change.mode = 5;
        change.brightness = 1;
        change.speed = 5;
        change.direction = 255;
        change.colour = blue;
        change.multicolour = true;
        change.reportRate = 3;
        change.colourChoice = 2;
        cases.push_back({"every field: mode first, then one batch per value in order",
                         factory,
                         1,
                         change,
                         {{{42, {5}}, {46, {1}}},
                          {{43, {1}}},
                          {{44, {5}}},
                          {{45, {255}}},
                          {{46, {0, 0, 0, 0xFF}}},
                          {{46, {1}}},
                          {{57, {3}}},
                          {{59, {2}}}}});
    }
    {
        // Direction, colour, multicolour and report rate equal what the record holds and are
        // written all the same. Brightness and speed stay unset and still produce nothing, so the
        // flag does not widen the change to fields nobody asked for.
        LightingChange change;
        change.writeUnchanged = true;
        change.mode = 1;
        change.direction = 0;
        change.colour = white;
        change.multicolour = false;
        change.reportRate = 0;
        cases.push_back({"writing unchanged values as the view's buttons do",
                         With(factory, 4, 0),
                         0,
                         change,
                         {{{0, {1}}, {4, {0}}},
                          {{3, {0}}},
                          {{4, {0, 0xFF, 0xFF, 0xFF}}},
                          {{4, {0}}},
                          {{15, {0}}}}});
    }
    return cases;
}

// Compares the plan itself and then the record returned with it, so the two cannot drift apart. An
// unexpected error ends the test at once, since neither comparison would mean anything.
TEST(LightingChange, WritesExactlyTheChangedBytes) {
    for (const Case& c : Cases()) {
        const LightingChangeResult result =
            PlanLightingChange(c.record, c.profile, c.change, kOffered);
        ASSERT_FALSE(result.error) << c.name;
        EXPECT_EQ(result.batches, c.batches) << c.name;
        // The new record is the old one with the writes applied.
        LightingRecord expected = c.record;
        // Writes are replayed in plan order, so a later one wins: colour followed by multicolour
        // leaves offset 4 at 1. Taking off the profile's start turns an address back into an
        // offset, as in 99 - 2 * 42 = 15.
        for (const SettingsBatch& batch : c.batches) {
            for (const SettingsWrite& write : batch) {
                std::copy(write.bytes.begin(), write.bytes.end(),
                          expected.begin() + (write.address - c.profile * 42));
            }
        }
        EXPECT_EQ(result.record, expected) << c.name;
    }
}

// Each change has one reason to be refused, and the error must name that reason. The values sit
// just past their limits: brightness 6 where 5 is the top, report rate 4 where 3 is.
TEST(LightingChange, RefusesAndWritesNothing) {
    struct Refusal {
        std::string name;
        int profile;
        LightingChange change;
        LightingChangeError error;
    };
    LightingChange notOffered = ModeChange(14);
    notOffered.brightness = 1;  // a valid value beside the refused mode is not written either
    LightingChange badDirection;
    badDirection.direction = 1;
    LightingChange badBrightness;
    badBrightness.brightness = 6;
    LightingChange badReportRate;
    badReportRate.reportRate = 4;
    LightingChange badColourChoice;
    badColourChoice.colourChoice = -1;
    // A valid change, so the profile number is the sole cause of the last two refusals.
    LightingChange brightness;
    brightness.brightness = 1;
    const Refusal refusals[] = {
        {"a mode the keyboard does not offer", 0, notOffered, LightingChangeError::kModeNotOffered},
        {"an offered mode without controls", 0, ModeChange(19),
         LightingChangeError::kModeWithoutControls},
        {"direction other than 0 or 255", 0, badDirection, LightingChangeError::kValueOutOfRange},
        {"brightness above 5", 0, badBrightness, LightingChangeError::kValueOutOfRange},
        {"report rate above 3", 0, badReportRate, LightingChangeError::kValueOutOfRange},
        {"negative colour choice", 0, badColourChoice, LightingChangeError::kValueOutOfRange},
        {"profile 3 (0-based) does not exist", 3, brightness, LightingChangeError::kNoSuchProfile},
        {"nor does profile -1", -1, brightness, LightingChangeError::kNoSuchProfile},
    };
    for (const Refusal& r : refusals) {
        const LightingChangeResult result =
            PlanLightingChange(FactoryRecord(), r.profile, r.change, kOffered);
        EXPECT_EQ(result.error, r.error) << r.name;
        EXPECT_TRUE(result.batches.empty()) << r.name;
    }
}

// The expected list follows slot order, not numeric order. Slot 1 holds 0xFE, which is passed over
// like the zero slots, and the 19 in the last slot checks that the scan reaches the end of the
// field. The 0xAA around the field must not show up in the result.
TEST(LightingChange, OfferedModesKeepSlotOrderAndSkipEmptySlots) {
    StatusBlock status{};
    status.fill(0xAA);
    std::fill_n(status.begin() + StatusFields::kModes, StatusFields::kModeCount, 0);
    status[StatusFields::kModes + 0] = 3;
    status[StatusFields::kModes + 1] = 0xFE;
    status[StatusFields::kModes + 2] = 20;
    status[StatusFields::kModes + 5] = 7;
    status[StatusFields::kModes + StatusFields::kModeCount - 1] = 19;
    EXPECT_EQ(OfferedModes(status), (std::vector<int>{3, 20, 7, 19}));
}

}  // namespace
}  // namespace tarnix
