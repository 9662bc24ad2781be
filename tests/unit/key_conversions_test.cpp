/*
 * Checks the conversions that turn a key code into other forms and back: virtual keys with scan
 * codes, device usages, display names and positions in the key picker. Most tests walk a table of
 * literal values, so a wrong entry in the program's own tables shows up against numbers written
 * here. Others loop over the key slots or picker positions and go there and back, which covers
 * entries the written lists leave out. Where several key codes share one usage or position, the
 * way back yields a single chosen code, so those tests compare the shared value or expect the
 * chosen code.
 */
#include "model/key_conversions.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_texts.h"
#include "model/key_table.h"

namespace tarnix {
namespace {

// Windows virtual-key codes, given here as plain constants so that the cases can name them without
// a Windows header.
constexpr std::uint8_t VK_CANCEL = 0x03, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                       VK_MENU = 0x12, VK_SNAPSHOT = 0x2C, VK_HOME = 0x24, VK_NUMPAD7 = 0x67,
                       VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_RCONTROL = 0xA3,
                       VK_VOLUME_MUTE = 0xAD;

// One keystroke as Windows reports it. For an extended key the expected code is usually the scan
// code plus 256: right Ctrl has scan code 0x1D (29), so 29 + 256 = 285.
struct KeystrokeCase {
    const char* what;
    std::uint8_t vk;
    std::uint8_t scanCode;
    bool extended;
    KeyCode expected;
};

TEST(KeyCodeFromVirtualKey, ScanCodeWinsWhenItAgrees) {
    // The rows cover who decides when the two codes differ. VK_SHIFT with scan code 0x36 is right
    // Shift (54), since the scan code is the more exact of two that agree. 'A' with 0x30 stays 30,
    // although 0x30 is 48, the code of B, because they contradict each other. Without a scan code
    // the virtual key has to do, and with neither usable the result is 0.
    const KeystrokeCase cases[] = {
        {"right Shift by scan code", VK_RSHIFT, 0x36, false, 54},
        {"right Shift through VK_SHIFT", VK_SHIFT, 0x36, false, 54},
        {"right Ctrl", VK_RCONTROL, 0x1D, true, 285},
        {"right Ctrl through VK_CONTROL", VK_CONTROL, 0x1D, true, 285},
        {"left Ctrl without scan code", VK_CONTROL, 0, false, 29},
        {"left Shift", VK_LSHIFT, 0x2A, false, 42},
        {"right Alt through VK_MENU", VK_MENU, 0x38, true, 312},
        {"Num 7 with NumLock on", VK_NUMPAD7, 0x47, false, 71},
        {"Num 7 with NumLock off", VK_HOME, 0x47, false, 71},
        {"Home", VK_HOME, 0x47, true, 327},
        {"Enter", VK_RETURN, 0x1C, false, 28},
        {"Num Enter", VK_RETURN, 0x1C, true, 284},
        {"Print Screen", VK_SNAPSHOT, 0x37, true, 311},
        {"Sys Req", VK_SNAPSHOT, 0x54, false, 84},
        {"Print Screen without scan code", VK_SNAPSHOT, 0, false, 311},
        {"Break", VK_CANCEL, 0x46, true, 326},
        {"scan code of another key: the virtual key decides", 'A', 0x30, false, 30},
        {"no virtual key: the scan code decides", 0xFF, 0x7D, false, 125},
        {"mute", VK_VOLUME_MUTE, 0x20, true, 288},
        {"unknown virtual key without scan code", 0xE8, 0, false, 0},
    };
    for (const KeystrokeCase& c : cases) {
        // The flags word carries scan code and extended bit together, as the function under test
        // expects them, and the row's text names the failing case.
        EXPECT_EQ(KeyCodeFromVirtualKey(c.vk, KeystrokeFlags(c.scanCode, c.extended)), c.expected)
            << c.what;
    }
}

TEST(KeyCodeFromVirtualKey, EveryKeyIsFoundFromItsOwnKeystroke) {
    // Slot 0 is left out. The table is walked by slot and not by code, because key codes have
    // gaps.
    for (int slot = 1; slot < kKeySlotCount; ++slot) {
        const KeySlot& key = KeySlotAt(slot);
        // A key without a main virtual key has no keystroke of its own to start from.
        if (key.mainVirtualKey == kNoVirtualKey) continue;
        const KeyCode code = KeyCodeOfIndex(slot);
        if (code >= 353) continue;  // pseudo-keys are never typed
        // A typed key's code splits back into its keystroke: the low byte is the scan code and
        // 0x100 the extended bit. 327 is 0x147, so Home is sent as 0x47 with the extended flag.
        EXPECT_EQ(
            KeyCodeFromVirtualKey(key.mainVirtualKey, KeystrokeFlags(code & 0xFF, code >= 0x100)),
            code)
            << code;
    }
}

// A pair used in both directions: as code to usage in some tests and as usage to code in
// BackToKeyCodes.
struct UsageCase {
    KeyCode code;
    DeviceUsage usage;
};

TEST(DeviceUsage, OfKeyCodes) {
    // One or more codes of each kind, then codes that must give None: Sys Req (84), 374, a G-key
    // and 0. None goes with usage code 0, since the whole struct is compared.
    const UsageCase cases[] = {
        {369, {DeviceUsageKind::Mouse, 0xF1}},
        {354, {DeviceUsageKind::Mouse, 0xF5}},
        {350, {DeviceUsageKind::SystemControl, 0x81}},
        {355, {DeviceUsageKind::SystemControl, 0x83}},
        {288, {DeviceUsageKind::Keyboard, 0xCD}},
        {30, {DeviceUsageKind::Keyboard, 0x04}},
        {372, {DeviceUsageKind::Keyboard, 0xD2}},
        {84, {DeviceUsageKind::None, 0}},
        {374, {DeviceUsageKind::None, 0}},
        {GKeyCode(3), {DeviceUsageKind::None, 0}},
        {0, {DeviceUsageKind::None, 0}},
    };
    for (const UsageCase& c : cases)
        EXPECT_EQ(DeviceUsageOf(c.code), c.usage) << c.code;
}

TEST(DeviceUsage, BackToKeyCodes) {
    // The way back is not a mirror of the way there. Keyboard 0x48 belongs to both 69 and 326 but
    // gives 69, and 0xE5 belongs to both 54 and 310 but gives 54. Mouse 0xF1 gives 0 even though
    // 369 maps to it. Usages that are not known, such as 0x1FF, also give 0.
    const UsageCase cases[] = {
        {288, {DeviceUsageKind::Consumer, 0x00E2}},    {0, {DeviceUsageKind::Consumer, 0x00E0}},
        {0, {DeviceUsageKind::Consumer, 0}},           {0, {DeviceUsageKind::SystemControl, 0x84}},
        {351, {DeviceUsageKind::SystemControl, 0x82}}, {69, {DeviceUsageKind::Keyboard, 0x48}},
        {54, {DeviceUsageKind::Keyboard, 0xE5}},       {30, {DeviceUsageKind::Keyboard, 0x04}},
        {0, {DeviceUsageKind::Keyboard, 0x1FF}},       {0, {DeviceUsageKind::Mouse, 0xF1}},
    };
    for (const UsageCase& c : cases) {
        EXPECT_EQ(KeyCodeFromDeviceUsage(c.usage), c.code)
            << static_cast<int>(c.usage.kind) << " " << c.usage.code;
    }
}

TEST(DeviceUsage, EveryKeyboardCodeLeadsBackToAKeyWithThatCode) {
    for (int slot = 1; slot < kKeySlotCount; ++slot) {
        const DeviceUsage usage = DeviceUsageOf(KeyCodeOfIndex(slot));
        if (usage.kind != DeviceUsageKind::Keyboard) continue;
        // Usages are compared here, not key codes, because shared usages do not return the code
        // they came from: 326 gives 0x48, which leads to 69, and 69 gives 0x48 again.
        EXPECT_EQ(DeviceUsageOf(KeyCodeFromDeviceUsage(usage)), usage) << KeyCodeOfIndex(slot);
    }
    for (const ConsumerUsage& entry : ConsumerUsageTable()) {
        // A usage of 0 marks an empty place in the table, which has no key to check.
        if (entry.usage == 0) continue;
        EXPECT_EQ(KeyCodeFromDeviceUsage({DeviceUsageKind::Consumer, entry.usage}), entry.keyCode);
        EXPECT_TRUE(IsMediaKey(entry.keyCode));
        EXPECT_EQ(KeySlotOf(entry.keyCode).languageKey, entry.languageKey);
    }
}

// The device codes as the keyboard's documentation lists them, written out here so that a wrong
// entry in the program's own table shows (a round trip through that table would not).
TEST(DeviceUsage, MatchesTheWrittenListOfDeviceCodes) {
    constexpr auto K = DeviceUsageKind::Keyboard;
    // Some usages appear twice on purpose: 0x48 for Pause and Break, 0xE5 for 54 and 310. Removing
    // one of the pair would leave that code unchecked, as the round trip over slots cannot tell a
    // wrong but consistent usage.
    const UsageCase cases[] = {
        // Keyboard usages (page 0x07) under the PS/2-to-USB mapping.
        {30, {K, 0x04}},   // A
        {44, {K, 0x1D}},   // Z
        {2, {K, 0x1E}},    // 1
        {11, {K, 0x27}},   // 0
        {28, {K, 0x28}},   // Enter
        {1, {K, 0x29}},    // Esc
        {14, {K, 0x2A}},   // Backspace
        {57, {K, 0x2C}},   // Space
        {59, {K, 0x3A}},   // F1
        {88, {K, 0x45}},   // F12
        {311, {K, 0x46}},  // Print Screen
        {69, {K, 0x48}},   // Pause
        {326, {K, 0x48}},  // Break
        {338, {K, 0x49}},  // Insert
        {333, {K, 0x4F}},  // Right
        {325, {K, 0x53}},  // Num Lock
        {309, {K, 0x54}},  // Num /
        {55, {K, 0x55}},   // Num *
        {284, {K, 0x58}},  // Num Enter
        {79, {K, 0x59}},   // Num 1
        {82, {K, 0x62}},   // Num 0
        {83, {K, 0x63}},   // Num .
        {86, {K, 0x64}},   // K45
        {349, {K, 0x65}},  // App
        {126, {K, 0x85}},  // K107
        {115, {K, 0x87}},  // K56
        {112, {K, 0x88}},  // ROMA
        {125, {K, 0x89}},  // K14
        {121, {K, 0x8A}},  // CHG
        {123, {K, 0x8B}},  // N-CHG
        {114, {K, 0x90}},  // KR
        {113, {K, 0x91}},  // KL
        // The modifiers, left Ctrl to right Win.
        {29, {K, 0xE0}},
        {42, {K, 0xE1}},
        {56, {K, 0xE2}},
        {347, {K, 0xE3}},
        {285, {K, 0xE4}},
        {54, {K, 0xE5}},
        {310, {K, 0xE5}},
        {312, {K, 0xE6}},
        {348, {K, 0xE7}},
        // Keys without a device code.
        {84, {DeviceUsageKind::None, 0}},   // Sys Req
        {100, {DeviceUsageKind::None, 0}},  // F13
        // Media keys: the keyboard's codes 0xC0-0xD1.
        {304, {K, 0xC0}},
        {302, {K, 0xC1}},
        {365, {K, 0xC2}},
        {289, {K, 0xC4}},
        {288, {K, 0xCD}},
        {290, {K, 0xCE}},
        {272, {K, 0xD0}},
        {281, {K, 0xD1}},
        // System control.
        {350, {DeviceUsageKind::SystemControl, 0x81}},
        {351, {DeviceUsageKind::SystemControl, 0x82}},
        {355, {DeviceUsageKind::SystemControl, 0x83}},
        // Mouse.
        {369, {DeviceUsageKind::Mouse, 0xF1}},
        {370, {DeviceUsageKind::Mouse, 0xF2}},
        {371, {DeviceUsageKind::Mouse, 0xF3}},
        {353, {DeviceUsageKind::Mouse, 0xF4}},
        {354, {DeviceUsageKind::Mouse, 0xF5}},
        // Function pseudo-keys: four have codes, the rest none.
        {372, {K, 0xD2}},
        {373, {K, 0xD3}},
        {379, {K, 0xD4}},
        {380, {K, 0xD5}},
        {366, {DeviceUsageKind::None, 0}},
        {368, {DeviceUsageKind::None, 0}},
        {376, {DeviceUsageKind::None, 0}},
        {382, {DeviceUsageKind::None, 0}},
    };
    for (const UsageCase& c : cases)
        EXPECT_EQ(DeviceUsageOf(c.code), c.usage) << c.code;
}

TEST(DeviceUsage, ConsumerUsagesMatchTheWrittenTable) {
    struct Row {
        std::uint16_t usage;
        KeyCode code;
        std::string_view languageKey;
    };
    // The order of the rows matters, because the place in the table decides the keyboard code of a
    // media key. The language keys are compared letter for letter, so their unusual spelling has
    // to stay.
    const Row rows[] = {
        {0x00E9, 304, "MEDIA_V_ADD_7"},         {0x00EA, 302, "MEDIA_V_LOW_6"},
        {0x0183, 365, "MEDIA_PALYER_1"},        {0x018A, 364, "MEDIA_MAIL_18"},
        {0x0192, 289, "MEDIA_CALC_17"},         {0x0194, 363, "MEDIA_MY_PC_16"},
        {0x0221, 357, "MEDIA_WWW_SEARCH_15"},   {0x0223, 306, "MEDIA_WWW_HOME_9"},
        {0x0224, 362, "MEDIA_WWW_BACK_12"},     {0x0225, 361, "MEDIA_WWW_FORWARD_13"},
        {0x0226, 360, "MEDIA_WWW_STOP_11"},     {0x0227, 359, "MEDIA_WWW_REFRESH_10"},
        {0x022A, 358, "MEDIA_WWW_FAVORITE_14"}, {0x00E2, 288, "MEDIA_MUTE_8"},
        {0x00CD, 290, "MEDIA_PALY_PAUSE_2"},    {0x00B7, 292, "MEDIA_STOP_PALY_3"},
        {0x00B6, 272, "MEDIA_PREV_TRACK_4"},    {0x00B5, 281, "MEDIA_Next_TRACK_5"},
    };
    for (std::size_t place = 0; place < std::size(rows); ++place) {
        const Row& row = rows[place];
        // Names the row in every failure below, as the expectations themselves print no row.
        SCOPED_TRACE(row.languageKey);
        const ConsumerUsage& entry = ConsumerUsageTable()[place];
        EXPECT_EQ(entry.usage, row.usage);
        EXPECT_EQ(entry.keyCode, row.code);
        EXPECT_EQ(entry.languageKey, row.languageKey);
        EXPECT_EQ(KeyCodeFromDeviceUsage({DeviceUsageKind::Consumer, row.usage}), row.code);
        // The keyboard code is 0xC0 plus the place: mute stands at place 13, so it is 0xC0 + 13 =
        // 0xCD. Inserting a row in the middle would shift the codes of the rows after it.
        EXPECT_EQ(DeviceUsageOf(row.code), (DeviceUsage{DeviceUsageKind::Keyboard,
                                                        static_cast<std::uint16_t>(0xC0 + place)}));
    }
    // Places past the written rows must be empty, so a new entry in the program's table fails here
    // until it is added to the list above.
    for (std::size_t place = std::size(rows); place < ConsumerUsageTable().size(); ++place)
        EXPECT_EQ(ConsumerUsageTable()[place].usage, 0) << "place " << place << " is empty";
}

TEST(KeyNameOf, NamesUnknownKeysAndCutsToTheBuffer) {
    // Three different gaps are set up: A has an empty text, F13 has no text of its own, and the
    // text for key 2 is absent from this table. The first two fall back to UNKNOWN_KEY, the last
    // gives the missing-text mark. The %s stays as it is, since just the number is filled in.
    const testing::FakeTexts texts(testing::FakeTexts::Table{
        {"IDS_KEYBOARD_ESC", "Esc"}, {"UNKNOWN_KEY", "Key %d (%s)"}, {"IDS_KEYBOARD_A", ""}});
    EXPECT_EQ(KeyNameOf(texts, 1), "Esc");
    EXPECT_EQ(KeyNameOf(texts, 100), "Key 100 (%s)") << "F13 has no name of its own";
    EXPECT_EQ(KeyNameOf(texts, 30), "Key 30 (%s)") << "an empty text counts as no name";
    EXPECT_EQ(KeyNameOf(texts, GKeyCode(1)), "Key 512 (%s)");
    EXPECT_EQ(KeyNameOf(texts, 2), "#Error") << "a missing text shows as such";
    // The size counts the terminator, so 4 leaves room for three characters of "Key 100 (%s)". A
    // size of 0 must give an empty text.
    EXPECT_EQ(KeyNameOf(texts, 100, 4), "Key");
    EXPECT_EQ(KeyNameOf(texts, 100, 0), "");
}

// Records from 256 on are the G-keys, numbered from 1.
TEST(RecordKeyNameOf, NamesKeysAndGKeys) {
    const testing::FakeTexts texts(testing::FakeTexts::Table{{"IDS_KEYBOARD_A", "A"}});
    EXPECT_EQ(RecordKeyNameOf(texts, 30), "A");
    // A record number is not a key code: G1 is record 256 here, while its key code in the test
    // above is 512.
    EXPECT_EQ(RecordKeyNameOf(texts, 256), "G1");
    EXPECT_EQ(RecordKeyNameOf(texts, 264), "G9");
}

TEST(KeyPicker, PositionsZeroTo105EachHoldOneKeyAndRoundTrip) {
    std::set<KeyCode> seen;
    for (int position = 0; position < kOfferedPickerPositions; ++position) {
        const KeyCode code = KeyCodeAtPickerPosition(position);
        // Stops the test at a hole, because the code is looked up again below.
        ASSERT_NE(code, kNoKey) << position;
        // insert reports false in second when the code was already there, which means two
        // positions offer the same key.
        EXPECT_TRUE(seen.insert(code).second) << "position " << position << " repeats " << code;
        EXPECT_EQ(PickerPositionOf(code), position);
    }
    // Right Shift has two codes, 54 and 310, that share position 103. The position gives 54, but
    // either code finds the position.
    EXPECT_EQ(KeyCodeAtPickerPosition(103), 54) << "the first right Shift slot";
    EXPECT_EQ(PickerPositionOf(310), 103);
}

// The key picker list as written down for the macro editor: position -> KeyCode.
TEST(KeyPicker, MatchesTheWrittenList) {
    // The index in this array is the position. The 0 at 106 is the hole between the keys and the
    // mouse entries and must stay, or the entries after it would move up by one.
    const KeyCode expected[] = {
        30,  48,  46,  32,  18,  33,  34,  35,  23,  36,  37,  38,  50,  49, 24, 25,   // 0-15
        16,  19,  31,  20,  22,  47,  17,  45,  21,  44,                               // -25
        2,   3,   4,   5,   6,   7,   8,   9,   10,  11,                               // -35
        28,  1,   14,  15,  57,  12,  13,  26,  27,  43,  39,  40,  41,  51, 52, 53,   // -51
        59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  87,  88,                     // -63
        311, 69,  326, 338, 339, 327, 335, 329, 337, 328, 336, 331, 333, 70, 58, 325,  // -79
        309, 55,  74,  78,  284, 79,  80,  81,  75,  76,  77,  71,  72,  73, 82, 83,   // -95
        86,  349, 29,  42,  56,  347, 285, 54,  312, 348,                              // -105
        0,   369, 370, 371, 353, 354,  // 106 (none)-111
    };
    for (int position = 0; position < static_cast<int>(std::size(expected)); ++position) {
        const KeyCode code = expected[position];
        EXPECT_EQ(KeyCodeAtPickerPosition(position), code) << "position " << position;
        // The hole has no code to look up, so it is checked in one direction.
        if (code != kNoKey) {
            EXPECT_EQ(PickerPositionOf(code), position) << code;
        }
    }
    for (KeyCode code : {84,  100, 112, 113, 114, 115, 121, 123, 125, 126,
                         350, 351, 355, 288, 304, 366, 368, 372, 374, 382}) {
        // The answer has to be nullopt and not 0, because 0 is a real position, that of A.
        EXPECT_EQ(PickerPositionOf(code), std::nullopt) << code << " is not in the picker";
    }
}

TEST(KeyPicker, EdgesAndNames) {
    // The hole at 106 and a negative position both give kNoKey, while 107 and 111 are the first
    // and last mouse entries.
    EXPECT_EQ(KeyCodeAtPickerPosition(106), kNoKey);
    EXPECT_EQ(KeyCodeAtPickerPosition(-1), kNoKey);
    EXPECT_EQ(KeyCodeAtPickerPosition(107), 369);
    EXPECT_EQ(KeyCodeAtPickerPosition(111), 354);
    EXPECT_EQ(PickerPositionOf(84), std::nullopt);
    EXPECT_EQ(PickerPositionOf(288), std::nullopt);
    EXPECT_EQ(PickerPositionOf(GKeyCode(1)), std::nullopt);
    const testing::FakeTexts texts(testing::FakeTexts::Table{{"IDS_KEYBOARD_A", "A"}});
    EXPECT_EQ(PickerNameAt(texts, 0), "A");
    // A position without a key has an empty name, not the text for unknown keys.
    EXPECT_EQ(PickerNameAt(texts, 106), "");
}

TEST(KeySets, MediaAndReleaseOnlyKeys) {
    int media = 0;
    // Runs over every code below the G-keys, which start at 512. Each true adds 1, and the sum
    // must equal the 18 rows of the written consumer table.
    for (KeyCode code = 0; code < 0x200; ++code)
        media += IsMediaKey(code);
    EXPECT_EQ(media, 18);
    for (KeyCode code : {84, 113, 114, 311})
        EXPECT_TRUE(IsReleaseOnlyKey(code));
    EXPECT_FALSE(IsReleaseOnlyKey(30));
    EXPECT_FALSE(IsMediaKey(30));
}

}  // namespace
}  // namespace tarnix
