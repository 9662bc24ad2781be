/*
 * Finds the key for a Linux input event code in a constant table and repacks that key's number as
 * a Windows scan code and extended flag. The virtual key comes from the key's slot in the key
 * tables, so the table here holds only the pairing of codes. No state is kept, and calls don't
 * depend on one another.
 */
#include "model/linux_keystrokes.h"

#include <linux/input-event-codes.h>

#include "model/key_code.h"
#include "model/key_conversions.h"
#include "model/key_table.h"

namespace tarnix {
namespace {

// Several codes may share one key: KEY_COMPUTER and KEY_FILE both give 363, KEY_MEDIA and
// KEY_CONFIG both give 365. Each event code stands in the table once, because the lookup takes the
// first match and would ignore a second row.
struct EvdevKey {
    std::uint16_t evdev;
    // The low byte is the scan code, and a value of 0x100 or more marks an extended key. KEY_ENTER
    // and KEY_KPENTER therefore differ only in that bit: 28 is 0x01C, 284 is 0x11C.
    KeyCode key;
};

// Every key of the key tables that Linux reports, by its input event code. Sys Req has no code
// of its own on Linux (Alt+Print Screen arrives as KEY_SYSRQ, which is Print Screen).
constexpr EvdevKey kEvdevKeys[] = {
    {KEY_ESC, 1},         {KEY_1, 2},           {KEY_2, 3},           {KEY_3, 4},
    {KEY_4, 5},           {KEY_5, 6},           {KEY_6, 7},           {KEY_7, 8},
    {KEY_8, 9},           {KEY_9, 10},          {KEY_0, 11},          {KEY_MINUS, 12},
    {KEY_EQUAL, 13},      {KEY_BACKSPACE, 14},  {KEY_TAB, 15},        {KEY_Q, 16},
    {KEY_W, 17},          {KEY_E, 18},          {KEY_R, 19},          {KEY_T, 20},
    {KEY_Y, 21},          {KEY_U, 22},          {KEY_I, 23},          {KEY_O, 24},
    {KEY_P, 25},          {KEY_LEFTBRACE, 26},  {KEY_RIGHTBRACE, 27}, {KEY_ENTER, 28},
    {KEY_LEFTCTRL, 29},   {KEY_A, 30},          {KEY_S, 31},          {KEY_D, 32},
    {KEY_F, 33},          {KEY_G, 34},          {KEY_H, 35},          {KEY_J, 36},
    {KEY_K, 37},          {KEY_L, 38},          {KEY_SEMICOLON, 39},  {KEY_APOSTROPHE, 40},
    {KEY_GRAVE, 41},      {KEY_LEFTSHIFT, 42},  {KEY_BACKSLASH, 43},  {KEY_Z, 44},
    {KEY_X, 45},          {KEY_C, 46},          {KEY_V, 47},          {KEY_B, 48},
    {KEY_N, 49},          {KEY_M, 50},          {KEY_COMMA, 51},      {KEY_DOT, 52},
    {KEY_SLASH, 53},      {KEY_RIGHTSHIFT, 54}, {KEY_KPASTERISK, 55}, {KEY_LEFTALT, 56},
    {KEY_SPACE, 57},      {KEY_CAPSLOCK, 58},   {KEY_F1, 59},         {KEY_F2, 60},
    {KEY_F3, 61},         {KEY_F4, 62},         {KEY_F5, 63},         {KEY_F6, 64},
    {KEY_F7, 65},         {KEY_F8, 66},         {KEY_F9, 67},         {KEY_F10, 68},
    {KEY_PAUSE, 69},      {KEY_SCROLLLOCK, 70}, {KEY_KP7, 71},        {KEY_KP8, 72},
    {KEY_KP9, 73},        {KEY_KPMINUS, 74},    {KEY_KP4, 75},        {KEY_KP5, 76},
    {KEY_KP6, 77},        {KEY_KPPLUS, 78},     {KEY_KP1, 79},        {KEY_KP2, 80},
    {KEY_KP3, 81},        {KEY_KP0, 82},        {KEY_KPDOT, 83},      {KEY_102ND, 86},
    {KEY_F11, 87},        {KEY_F12, 88},        {KEY_F13, 100},       {KEY_KATAKANAHIRAGANA, 112},
    {KEY_HANJA, 113},     {KEY_HANGEUL, 114},   {KEY_RO, 115},        {KEY_HENKAN, 121},
    {KEY_MUHENKAN, 123},  {KEY_YEN, 125},       {KEY_KPCOMMA, 126},   {KEY_PREVIOUSSONG, 272},
    {KEY_NEXTSONG, 281},  {KEY_KPENTER, 284},   {KEY_RIGHTCTRL, 285}, {KEY_MUTE, 288},
    {KEY_CALC, 289},      {KEY_PLAYPAUSE, 290}, {KEY_STOPCD, 292},    {KEY_VOLUMEDOWN, 302},
    {KEY_VOLUMEUP, 304},  {KEY_HOMEPAGE, 306},  {KEY_KPSLASH, 309},   {KEY_SYSRQ, 311},
    {KEY_RIGHTALT, 312},  {KEY_NUMLOCK, 325},   {KEY_BREAK, 326},     {KEY_HOME, 327},
    {KEY_UP, 328},        {KEY_PAGEUP, 329},    {KEY_LEFT, 331},      {KEY_RIGHT, 333},
    {KEY_END, 335},       {KEY_DOWN, 336},      {KEY_PAGEDOWN, 337},  {KEY_INSERT, 338},
    {KEY_DELETE, 339},    {KEY_LEFTMETA, 347},  {KEY_RIGHTMETA, 348}, {KEY_COMPOSE, 349},
    {KEY_POWER, 350},     {KEY_SLEEP, 351},     {KEY_WAKEUP, 355},    {KEY_SEARCH, 357},
    {KEY_BOOKMARKS, 358}, {KEY_REFRESH, 359},   {KEY_STOP, 360},      {KEY_FORWARD, 361},
    {KEY_BACK, 362},      {KEY_COMPUTER, 363},  {KEY_FILE, 363},      {KEY_MAIL, 364},
    {KEY_MEDIA, 365},     {KEY_CONFIG, 365},
};

}  // namespace

// Scans the table from the start, about 130 rows at most, so the rows need no particular order.
std::optional<WindowsKeystroke> KeystrokeFromEvdev(std::uint16_t evdevCode) {
    for (const EvdevKey& entry : kEvdevKeys) {
        if (entry.evdev != evdevCode) continue;
        const KeySlot& slot = KeySlotOf(entry.key);
        // For KEY_RIGHTCTRL the key is 285 (0x11D): the scan code is 0x1D, and the comparison with
        // 0x100 below sets the extended flag. Left Ctrl (29) has the same scan code without the
        // flag.
        const auto scanCode = static_cast<std::uint8_t>(entry.key & 0xFF);
        return WindowsKeystroke{slot.mainVirtualKey, KeystrokeFlags(scanCode, entry.key >= 0x100)};
    }
    // An unlisted code gives no value rather than a zero keystroke, so the caller can tell it from
    // a real key.
    return std::nullopt;
}

}  // namespace tarnix
