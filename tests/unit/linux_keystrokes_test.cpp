/*
 * Checks the step from Linux evdev codes to the program's own key codes, which runs through a
 * Windows virtual key and its flags. One test pins chosen keys to exact codes; the other sweeps
 * the evdev range and asks that the key table's keys are reached, apart from listed exceptions.
 */
#include "model/linux_keystrokes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>

#include "model/key_conversions.h"
#include "model/key_table.h"

namespace tarnix {
namespace {

// An evdev code without a Windows keystroke becomes kNoKey.
KeyCode KeyOfEvdev(std::uint16_t evdev) {
    const std::optional<WindowsKeystroke> keystroke = KeystrokeFromEvdev(evdev);
    return keystroke ? KeyCodeFromVirtualKey(keystroke->virtualKey, keystroke->flags) : kNoKey;
}

TEST(LinuxKeystrokes, KeysThatWindowsTellsApartStayApart) {
    // Several pairs differ by just 256, such as Enter 28 and keypad Enter 284, or keypad 7 at 71
    // and Home at 327. Losing the keystroke's flags would merge them.
    const std::pair<std::uint16_t, KeyCode> cases[] = {
        {KEY_A, 30},          {KEY_LEFTSHIFT, 42}, {KEY_RIGHTSHIFT, 54}, {KEY_LEFTCTRL, 29},
        {KEY_RIGHTCTRL, 285}, {KEY_RIGHTALT, 312}, {KEY_KP7, 71},        {KEY_HOME, 327},
        {KEY_ENTER, 28},      {KEY_KPENTER, 284},  {KEY_PAUSE, 69},      {KEY_NUMLOCK, 325},
        {KEY_SYSRQ, 311},     {KEY_LEFTMETA, 347}, {KEY_RIGHTMETA, 348}, {KEY_COMPOSE, 349},
        {KEY_YEN, 125},       {KEY_F13, 100},      {KEY_MUTE, 288},      {KEY_CONFIG, 365},
        {KEY_102ND, 86},      {KEY_KPSLASH, 309},
    };
    for (const auto& [evdev, key] : cases)
        EXPECT_EQ(KeyOfEvdev(evdev), key) << evdev;
    EXPECT_EQ(KeystrokeFromEvdev(KEY_MACRO), std::nullopt);
    EXPECT_EQ(KeystrokeFromEvdev(0), std::nullopt);
}

TEST(LinuxKeystrokes, EveryKeyboardKeyOfTheTablesIsReachable) {
    std::set<KeyCode> reached;
    for (std::uint16_t evdev = 0; evdev < KEY_MAX; ++evdev)
        reached.insert(KeyOfEvdev(evdev));
    for (int slot = 1; slot < kKeySlotCount; ++slot) {
        const KeyCode code = KeyCodeOfIndex(slot);
        // These codes stand for no keyboard key; 354, for example, is the mouse wheel in macros.
        const bool pseudoKey = code == 353 || code == 354 || code >= 366;
        const bool secondSlot = code == 310;
        const bool noLinuxCode = code == 84;  // Sys Req arrives as Print Screen
        const KeySlot& key = KeySlotAt(slot);
        // A slot counts as unused only when it has neither a language key nor a main virtual key.
        if (key.languageKey.empty() && key.mainVirtualKey == kNoVirtualKey)
            continue;  // unused slot
        if (pseudoKey || secondSlot || noLinuxCode) continue;
        EXPECT_TRUE(reached.count(code)) << "no Linux key reaches " << code;
    }
}

}  // namespace
}  // namespace tarnix
