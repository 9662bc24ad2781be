#include "model/key_conversions.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_texts.h"
#include "model/key_table.h"

namespace tarnix {
namespace {

constexpr std::uint8_t VK_CANCEL = 0x03, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                       VK_MENU = 0x12, VK_SNAPSHOT = 0x2C, VK_HOME = 0x24, VK_NUMPAD7 = 0x67,
                       VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_RCONTROL = 0xA3,
                       VK_VOLUME_MUTE = 0xAD;

struct KeystrokeCase {
    const char* what;
    std::uint8_t vk;
    std::uint8_t scanCode;
    bool extended;
    KeyCode expected;
};

TEST(KeyCodeFromVirtualKey, ScanCodeWinsWhenItAgrees) {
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
        EXPECT_EQ(KeyCodeFromVirtualKey(c.vk, KeystrokeFlags(c.scanCode, c.extended)), c.expected)
            << c.what;
    }
}

TEST(KeyCodeFromVirtualKey, EveryKeyIsFoundFromItsOwnKeystroke) {
    for (int slot = 1; slot < kKeySlotCount; ++slot) {
        const KeySlot& key = KeySlotAt(slot);
        if (key.mainVirtualKey == kNoVirtualKey) continue;
        const KeyCode code = KeyCodeOfIndex(slot);
        if (code >= 353) continue;  // pseudo-keys are never typed
        EXPECT_EQ(
            KeyCodeFromVirtualKey(key.mainVirtualKey, KeystrokeFlags(code & 0xFF, code >= 0x100)),
            code)
            << code;
    }
}

struct UsageCase {
    KeyCode code;
    DeviceUsage usage;
};

TEST(DeviceUsage, OfKeyCodes) {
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
        EXPECT_EQ(DeviceUsageOf(KeyCodeFromDeviceUsage(usage)), usage) << KeyCodeOfIndex(slot);
    }
    for (const ConsumerUsage& entry : ConsumerUsageTable()) {
        if (entry.usage == 0) continue;
        EXPECT_EQ(KeyCodeFromDeviceUsage({DeviceUsageKind::Consumer, entry.usage}), entry.keyCode);
        EXPECT_TRUE(IsMediaKey(entry.keyCode));
        EXPECT_EQ(KeySlotOf(entry.keyCode).languageKey, entry.languageKey);
    }
}

TEST(KeyNameOf, NamesUnknownKeysAndCutsToTheBuffer) {
    const testing::FakeTexts texts(testing::FakeTexts::Table{
        {"IDS_KEYBOARD_ESC", "Esc"}, {"UNKNOWN_KEY", "Key %d (%s)"}, {"IDS_KEYBOARD_A", ""}});
    EXPECT_EQ(KeyNameOf(texts, 1), "Esc");
    EXPECT_EQ(KeyNameOf(texts, 100), "Key 100 (%s)") << "F13 has no name of its own";
    EXPECT_EQ(KeyNameOf(texts, 30), "Key 30 (%s)") << "an empty text counts as no name";
    EXPECT_EQ(KeyNameOf(texts, GKeyCode(1)), "Key 512 (%s)");
    EXPECT_EQ(KeyNameOf(texts, 2), "#Error") << "a missing text shows as such";
    EXPECT_EQ(KeyNameOf(texts, 100, 4), "Key");
    EXPECT_EQ(KeyNameOf(texts, 100, 0), "");
}

TEST(KeyPicker, PositionsZeroTo105EachHoldOneKeyAndRoundTrip) {
    std::set<KeyCode> seen;
    for (int position = 0; position < kOfferedPickerPositions; ++position) {
        const KeyCode code = KeyCodeAtPickerPosition(position);
        ASSERT_NE(code, kNoKey) << position;
        EXPECT_TRUE(seen.insert(code).second) << "position " << position << " repeats " << code;
        EXPECT_EQ(PickerPositionOf(code), position);
    }
    EXPECT_EQ(KeyCodeAtPickerPosition(103), 54) << "the first right Shift slot";
    EXPECT_EQ(PickerPositionOf(310), 103);
}

TEST(KeyPicker, EdgesAndNames) {
    EXPECT_EQ(KeyCodeAtPickerPosition(106), kNoKey);
    EXPECT_EQ(KeyCodeAtPickerPosition(-1), kNoKey);
    EXPECT_EQ(KeyCodeAtPickerPosition(107), 369);
    EXPECT_EQ(KeyCodeAtPickerPosition(111), 354);
    EXPECT_EQ(PickerPositionOf(84), std::nullopt);
    EXPECT_EQ(PickerPositionOf(288), std::nullopt);
    EXPECT_EQ(PickerPositionOf(GKeyCode(1)), std::nullopt);
    const testing::FakeTexts texts(testing::FakeTexts::Table{{"IDS_KEYBOARD_A", "A"}});
    EXPECT_EQ(PickerNameAt(texts, 0), "A");
    EXPECT_EQ(PickerNameAt(texts, 106), "");
}

TEST(KeySets, MediaAndReleaseOnlyKeys) {
    int media = 0;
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
