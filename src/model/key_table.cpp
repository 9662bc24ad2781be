/*
 * Turns one hand-written list of keys into two lookup tables during compilation, so the accessors
 * at the end only index constants. KeyIndexOf spreads kKeyEntries into kKeyTable, one KeySlot per
 * slot index, and kVirtualKeyTable is then derived from that table's main virtual keys, so the
 * definitions must stay in this order. The media-key usages are a separate list whose row order is
 * tied to the device codes in kKeyEntries. Nothing changes at run time, so the references handed
 * out stay valid.
 */
#include "model/key_table.h"

namespace tarnix {
namespace {

// One row of the hand-written list. Rows are placed by their code, so their order matters only if
// two share a slot: the later one overwrites the earlier.
struct KeyEntry {
    KeyCode code;
    // Letters are written as characters because their Windows codes equal the uppercase ASCII
    // values, so 'Q' is 0x51. Shift, Ctrl and Alt carry their left or right codes here;
    // BuildVirtualKeyTable adds the sideless ones.
    std::uint8_t mainVirtualKey;
    std::uint8_t altVirtualKey;  // 0: same as the main one
    // Position 0 is a real place (the A key), so a key without one needs -1. Both right Shift rows
    // share position 103, so a position does not always name a single KeyCode.
    std::int16_t pickerPosition;
    // Not unique: Pause and Break both hold 0x48, and both right Shift rows 0xE5. Some rows hold
    // 0x00, the same as an unfilled slot, so this column cannot tell whether a slot has a key.
    std::uint8_t deviceCode;
    std::string_view languageKey;
};

constexpr std::int16_t kNone = kNoPickerPosition;
constexpr std::uint8_t kNoVk = kNoVirtualKey;

// Every key the program knows, by KeyCode. Device codes are the HID keyboard usages of the
// published PS/2-to-USB mapping, except where the keyboard uses its own (system control
// 0x81-0x83, media 0xC0-0xD1, functions 0xD2-0xD5, mouse 0xF1-0xF5).
constexpr KeyEntry kKeyEntries[] = {
    {1, 0x1B, 0, 37, 0x29, "IDS_KEYBOARD_ESC"},
    {2, 0x31, 0, 26, 0x1E, "IDS_KEYBOARD_1"},
    {3, 0x32, 0, 27, 0x1F, "IDS_KEYBOARD_2"},
    {4, 0x33, 0, 28, 0x20, "IDS_KEYBOARD_3"},
    {5, 0x34, 0, 29, 0x21, "IDS_KEYBOARD_4"},
    {6, 0x35, 0, 30, 0x22, "IDS_KEYBOARD_5"},
    {7, 0x36, 0, 31, 0x23, "IDS_KEYBOARD_6"},
    {8, 0x37, 0, 32, 0x24, "IDS_KEYBOARD_7"},
    {9, 0x38, 0, 33, 0x25, "IDS_KEYBOARD_8"},
    {10, 0x39, 0, 34, 0x26, "IDS_KEYBOARD_9"},
    {11, 0x30, 0, 35, 0x27, "IDS_KEYBOARD_0"},
    {12, 0xBD, 0, 41, 0x2D, "IDS_KEYBOARD_MINUS"},
    {13, 0xBB, 0, 42, 0x2E, "IDS_KEYBOARD_EQU"},
    {14, 0x08, 0, 38, 0x2A, "IDS_KEYBOARD_BS"},
    {15, 0x09, 0, 39, 0x2B, "IDS_KEYBOARD_TAB"},
    {16, 'Q', 0, 16, 0x14, "IDS_KEYBOARD_Q"},
    {17, 'W', 0, 22, 0x1A, "IDS_KEYBOARD_W"},
    {18, 'E', 0, 4, 0x08, "IDS_KEYBOARD_E"},
    {19, 'R', 0, 17, 0x15, "IDS_KEYBOARD_R"},
    {20, 'T', 0, 19, 0x17, "IDS_KEYBOARD_T"},
    {21, 'Y', 0, 24, 0x1C, "IDS_KEYBOARD_Y"},
    {22, 'U', 0, 20, 0x18, "IDS_KEYBOARD_U"},
    {23, 'I', 0, 8, 0x0C, "IDS_KEYBOARD_I"},
    {24, 'O', 0, 14, 0x12, "IDS_KEYBOARD_O"},
    {25, 'P', 0, 15, 0x13, "IDS_KEYBOARD_P"},
    {26, 0xDB, 0, 43, 0x2F, "IDS_KEYBOARD_SB1"},
    {27, 0xDD, 0, 44, 0x30, "IDS_KEYBOARD_SB2"},
    {28, 0x0D, 0, 36, 0x28, "IDS_KEYBOARD_ENTER"},
    {29, 0xA2, 0, 98, 0xE0, "IDS_KEYBOARD_LCTRL"},
    {30, 'A', 0, 0, 0x04, "IDS_KEYBOARD_A"},
    {31, 'S', 0, 18, 0x16, "IDS_KEYBOARD_S"},
    {32, 'D', 0, 3, 0x07, "IDS_KEYBOARD_D"},
    {33, 'F', 0, 5, 0x09, "IDS_KEYBOARD_F"},
    {34, 'G', 0, 6, 0x0A, "IDS_KEYBOARD_G"},
    {35, 'H', 0, 7, 0x0B, "IDS_KEYBOARD_H"},
    {36, 'J', 0, 9, 0x0D, "IDS_KEYBOARD_J"},
    {37, 'K', 0, 10, 0x0E, "IDS_KEYBOARD_K"},
    {38, 'L', 0, 11, 0x0F, "IDS_KEYBOARD_L"},
    {39, 0xBA, 0, 46, 0x33, "IDS_KEYBOARD_SEM"},
    {40, 0xDE, 0, 47, 0x34, "IDS_KEYBOARD_QUOT"},
    {41, 0xC0, 0, 48, 0x35, "IDS_KEYBOARD_AID1"},
    {42, 0xA0, 0, 99, 0xE1, "IDS_KEYBOARD_LSHIFT"},
    {43, 0xDC, 0, 45, 0x31, "IDS_KEYBOARD_AV"},
    {44, 'Z', 0, 25, 0x1D, "IDS_KEYBOARD_Z"},
    {45, 'X', 0, 23, 0x1B, "IDS_KEYBOARD_X"},
    {46, 'C', 0, 2, 0x06, "IDS_KEYBOARD_C"},
    {47, 'V', 0, 21, 0x19, "IDS_KEYBOARD_V"},
    {48, 'B', 0, 1, 0x05, "IDS_KEYBOARD_B"},
    {49, 'N', 0, 13, 0x11, "IDS_KEYBOARD_N"},
    {50, 'M', 0, 12, 0x10, "IDS_KEYBOARD_M"},
    {51, 0xBC, 0, 49, 0x36, "IDS_KEYBOARD_COMMA"},
    {52, 0xBE, 0, 50, 0x37, "IDS_KEYBOARD_PER"},
    {53, 0xBF, 0, 51, 0x38, "IDS_KEYBOARD_VIR"},
    {54, 0xA1, 0, 103, 0xE5, "IDS_KEYBOARD_RSHIFT"},
    {55, 0x6A, 0, 81, 0x55, "IDS_KEYBOARD_S_AST"},
    {56, 0xA4, 0, 100, 0xE2, "IDS_KEYBOARD_LALT"},
    {57, 0x20, 0, 40, 0x2C, "IDS_KEYBOARD_SPACE"},
    {58, 0x14, 0, 78, 0x39, "IDS_KEYBOARD_CAPS"},
    {59, 0x70, 0, 52, 0x3A, "IDS_KEYBOARD_F1"},
    {60, 0x71, 0, 53, 0x3B, "IDS_KEYBOARD_F2"},
    {61, 0x72, 0, 54, 0x3C, "IDS_KEYBOARD_F3"},
    {62, 0x73, 0, 55, 0x3D, "IDS_KEYBOARD_F4"},
    {63, 0x74, 0, 56, 0x3E, "IDS_KEYBOARD_F5"},
    {64, 0x75, 0, 57, 0x3F, "IDS_KEYBOARD_F6"},
    {65, 0x76, 0, 58, 0x40, "IDS_KEYBOARD_F7"},
    {66, 0x77, 0, 59, 0x41, "IDS_KEYBOARD_F8"},
    {67, 0x78, 0, 60, 0x42, "IDS_KEYBOARD_F9"},
    {68, 0x79, 0, 61, 0x43, "IDS_KEYBOARD_F10"},
    {69, 0x13, 0, 65, 0x48, "IDS_KEYBOARD_PAUSE"},
    {70, 0x91, 0, 77, 0x47, "IDS_KEYBOARD_SCROLL"},
    {71, 0x67, 0x24, 91, 0x5F, "IDS_KEYBOARD_S_7"},
    {72, 0x68, 0x26, 92, 0x60, "IDS_KEYBOARD_S_8"},
    {73, 0x69, 0x21, 93, 0x61, "IDS_KEYBOARD_S_9"},
    {74, 0x6D, 0, 82, 0x56, "IDS_KEYBOARD_S_MINUS"},
    {75, 0x64, 0x25, 88, 0x5C, "IDS_KEYBOARD_S_4"},
    {76, 0x65, 0x0C, 89, 0x5D, "IDS_KEYBOARD_S_5"},
    {77, 0x66, 0x27, 90, 0x5E, "IDS_KEYBOARD_S_6"},
    {78, 0x6B, 0, 83, 0x57, "IDS_KEYBOARD_S_PLUS"},
    {79, 0x61, 0x23, 85, 0x59, "IDS_KEYBOARD_S_1"},
    {80, 0x62, 0x28, 86, 0x5A, "IDS_KEYBOARD_S_2"},
    {81, 0x63, 0x22, 87, 0x5B, "IDS_KEYBOARD_S_3"},
    {82, 0x60, 0x2D, 94, 0x62, "IDS_KEYBOARD_S_0"},
    {83, 0x6E, 0x2E, 95, 0x63, "IDS_KEYBOARD_S_DEL"},
    {84, 0x2C, 0, kNone, 0x00, "IDS_KEYBOARD_SYSREQ"},
    {86, 0xE2, 0, 96, 0x64, "IDS_KEYBOARD_K45"},
    {87, 0x7A, 0, 62, 0x44, "IDS_KEYBOARD_F11"},
    {88, 0x7B, 0, 63, 0x45, "IDS_KEYBOARD_F12"},
    {100, 0x7C, 0, kNone, 0x00, ""},  // F13 has no name of its own
    {112, 0xF2, 0, kNone, 0x88, "IDS_KEYBOARD_ROMA"},
    {113, 0x19, 0, kNone, 0x91, "IDS_KEYBOARD_KL"},
    {114, 0x15, 0, kNone, 0x90, "IDS_KEYBOARD_KR"},
    {115, 0xC1, 0, kNone, 0x87, "IDS_KEYBOARD_K56"},
    {121, 0x1C, 0, kNone, 0x8A, "IDS_KEYBOARD_CHG"},
    {123, 0x1D, 0, kNone, 0x8B, "IDS_KEYBOARD_N_CHG"},
    {125, kNoVk, 0, kNone, 0x89, "IDS_KEYBOARD_K14"},
    {126, 0xC2, 0, kNone, 0x85, "IDS_KEYBOARD_K107"},
    {272, 0xB1, 0, kNone, 0xD0, "MEDIA_PREV_TRACK_4"},
    {281, 0xB0, 0, kNone, 0xD1, "MEDIA_Next_TRACK_5"},
    {284, 0x0D, 0, 84, 0x58, "IDS_KEYBOARD_S_ENTER"},
    {285, 0xA3, 0, 102, 0xE4, "IDS_KEYBOARD_RCTRL"},
    {288, 0xAD, 0, kNone, 0xCD, "MEDIA_MUTE_8"},
    {289, 0xB7, 0, kNone, 0xC4, "MEDIA_CALC_17"},
    {290, 0xB3, 0, kNone, 0xCE, "MEDIA_PALY_PAUSE_2"},
    {292, 0xB2, 0, kNone, 0xCF, "MEDIA_STOP_PALY_3"},
    {302, 0xAE, 0, kNone, 0xC1, "MEDIA_V_LOW_6"},
    {304, 0xAF, 0, kNone, 0xC0, "MEDIA_V_ADD_7"},
    {306, 0xAC, 0, kNone, 0xC7, "MEDIA_WWW_HOME_9"},
    {309, 0x6F, 0, 80, 0x54, "IDS_KEYBOARD_S_VIR"},
    {310, 0xA1, 0, 103, 0xE5, "IDS_KEYBOARD_RSHIFT"},  // a second right Shift slot
    {311, 0x2C, 0, 64, 0x46, "IDS_KEYBOARD_PRINT"},
    {312, 0xA5, 0, 104, 0xE6, "IDS_KEYBOARD_RALT"},
    {325, 0x90, 0, 79, 0x53, "IDS_KEYBOARD_NUM"},
    {326, 0x03, 0, 66, 0x48, "IDS_KEYBOARD_BREAK"},
    {327, 0x24, 0, 69, 0x4A, "IDS_KEYBOARD_HOME"},
    {328, 0x26, 0, 73, 0x52, "IDS_KEYBOARD_UP"},
    {329, 0x21, 0, 71, 0x4B, "IDS_KEYBOARD_PAGE_UP"},
    {331, 0x25, 0, 75, 0x50, "IDS_KEYBOARD_LEFT"},
    {333, 0x27, 0, 76, 0x4F, "IDS_KEYBOARD_RIGHT"},
    {335, 0x23, 0, 70, 0x4D, "IDS_KEYBOARD_END"},
    {336, 0x28, 0, 74, 0x51, "IDS_KEYBOARD_DOWN"},
    {337, 0x22, 0, 72, 0x4E, "IDS_KEYBOARD_PAGE_DOWN"},
    {338, 0x2D, 0, 67, 0x49, "IDS_KEYBOARD_INSERT"},
    {339, 0x2E, 0, 68, 0x4C, "IDS_KEYBOARD_DELETE"},
    {347, 0x5B, 0, 101, 0xE3, "IDS_KEYBOARD_LWIN"},
    {348, 0x5C, 0, 105, 0xE7, "IDS_KEYBOARD_RWIN"},
    {349, 0x5D, 0, 97, 0x65, "IDS_KEYBOARD_APP"},
    {350, kNoVk, 0, kNone, 0x81, "IDS_KEYBOARD_POWER"},
    {351, 0x5F, 0, kNone, 0x82, "IDS_KEYBOARD_SLEEP"},
    {353, 0xD1, 0, 110, 0xF4, "IDS_KEYBOARD_ROLL_UP"},
    {354, 0xD2, 0, 111, 0xF5, "IDS_KEYBOARD_ROLL_DOWN"},
    {355, kNoVk, 0, kNone, 0x83, "IDS_KEYBOARD_WAKE"},
    {357, 0xAA, 0, kNone, 0xC6, "MEDIA_WWW_SEARCH_15"},
    {358, 0xAB, 0, kNone, 0xCC, "MEDIA_WWW_FAVORITE_14"},
    {359, 0xA8, 0, kNone, 0xCB, "MEDIA_WWW_REFRESH_10"},
    {360, 0xA9, 0, kNone, 0xCA, "MEDIA_WWW_STOP_11"},
    {361, 0xA7, 0, kNone, 0xC9, "MEDIA_WWW_FORWARD_13"},
    {362, 0xA6, 0, kNone, 0xC8, "MEDIA_WWW_BACK_12"},
    {363, 0xB6, 0, kNone, 0xC5, "MEDIA_MY_PC_16"},
    {364, 0xB4, 0, kNone, 0xC3, "MEDIA_MAIL_18"},
    {365, 0xB5, 0, kNone, 0xC2, "MEDIA_PALYER_1"},
    {366, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_MOU_PANLEFT"},
    {367, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_MOU_PANRIGHT"},
    {368, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_MOU_DBCLICK"},
    {369, kNoVk, 0, 107, 0xF1, "IDS_KEYBOARD_MOU_LEFT"},
    {370, kNoVk, 0, 108, 0xF2, "IDS_KEYBOARD_MOU_RIGHT"},
    {371, kNoVk, 0, 109, 0xF3, "IDS_KEYBOARD_MOU_MIDDLE"},
    {372, kNoVk, 0, kNone, 0xD2, "IDS_KEYBOARD_FUNC_ZOOMOUT"},
    {373, kNoVk, 0, kNone, 0xD3, "IDS_KEYBOARD_FUNC_ZOOMIN"},
    {374, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_FUNC_COPY"},
    {375, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_FUNC_CUT"},
    {376, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_FUNC_PASTE"},
    {377, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_FUNC_MINI"},
    {378, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_FUNC_MAXI"},
    {379, kNoVk, 0, kNone, 0xD4, "IDS_KEYBOARD_FUNC_WORD"},
    {380, kNoVk, 0, kNone, 0xD5, "IDS_KEYBOARD_FUNC_EXCEL"},
    {381, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_FUNC_POWERPOINT"},
    {382, kNoVk, 0, kNone, 0x00, "IDS_KEYBOARD_FUNC_CALENDAR"},
};

constexpr std::array<KeySlot, kKeySlotCount> BuildKeyTable() {
    // Slots that no row fills keep KeySlot's defaults: both virtual keys 0xFF, position -1, device
    // code 0 and an empty name.
    std::array<KeySlot, kKeySlotCount> table{};
    for (const KeyEntry& entry : kKeyEntries) {
        // Runs only in constant evaluation, where an index outside the array is an error, so a row
        // whose code has no slot stops the build.
        KeySlot& slot = table[static_cast<std::size_t>(KeyIndexOf(entry.code))];
        slot.mainVirtualKey = entry.mainVirtualKey;
        // Resolves the 0 shorthand, so readers of a slot need no special case. Esc (0x1B, 0) gets
        // 0x1B twice, numpad 7 (0x67, 0x24) keeps both, and a row with kNoVk ends with 0xFF in
        // both.
        slot.altVirtualKey = entry.altVirtualKey != 0 ? entry.altVirtualKey : entry.mainVirtualKey;
        slot.pickerPosition = entry.pickerPosition;
        slot.deviceCode = entry.deviceCode;
        slot.languageKey = entry.languageKey;
    }
    return table;
}

constexpr std::array<KeySlot, kKeySlotCount> kKeyTable = BuildKeyTable();
// One shared object with the defaults, so KeySlotAt can return a reference even when the index is
// out of range.
constexpr KeySlot kEmptySlot{};

// A row's place must equal its key's device code minus 0xC0: KeyCode 304 has 0xC0 and comes first,
// KeyCode 281 has 0xD1 and stands at place 17. Inserting or reordering rows breaks the match. The
// 18 rows leave places 18 to 31 with usage 0, among them those of the function keys 0xD2-0xD5.
constexpr std::array<ConsumerUsage, kConsumerUsagePlaces> kConsumerUsageTable = {{
    {0x00E9, 304, "MEDIA_V_ADD_7"},
    {0x00EA, 302, "MEDIA_V_LOW_6"},
    {0x0183, 365, "MEDIA_PALYER_1"},
    {0x018A, 364, "MEDIA_MAIL_18"},
    {0x0192, 289, "MEDIA_CALC_17"},
    {0x0194, 363, "MEDIA_MY_PC_16"},
    {0x0221, 357, "MEDIA_WWW_SEARCH_15"},
    {0x0223, 306, "MEDIA_WWW_HOME_9"},
    {0x0224, 362, "MEDIA_WWW_BACK_12"},
    {0x0225, 361, "MEDIA_WWW_FORWARD_13"},
    {0x0226, 360, "MEDIA_WWW_STOP_11"},
    {0x0227, 359, "MEDIA_WWW_REFRESH_10"},
    {0x022A, 358, "MEDIA_WWW_FAVORITE_14"},
    {0x00E2, 288, "MEDIA_MUTE_8"},
    {0x00CD, 290, "MEDIA_PALY_PAUSE_2"},
    {0x00B7, 292, "MEDIA_STOP_PALY_3"},
    {0x00B6, 272, "MEDIA_PREV_TRACK_4"},
    {0x00B5, 281, "MEDIA_Next_TRACK_5"},
}};

// The inverse of the main virtual key column, the first slot winning, with the choices made
// where several keys or none claim a code.
constexpr std::array<std::uint8_t, 256> BuildVirtualKeyTable() {
    std::array<std::uint8_t, 256> table{};
    // Counts down so that the lowest slot is written last and wins: for 0x0D the numpad Enter's
    // slot is stored first and then replaced by 28. Slot 0 is left out because 0 means no key.
    for (int slot = kKeySlotCount - 1; slot > 0; --slot) {
        // Only the main column is inverted. 0x67 leads to numpad 7 (slot 71), but 0x24, its
        // NumLock-off code, leads to the Home key.
        const std::uint8_t vk = kKeyTable[static_cast<std::size_t>(slot)].mainVirtualKey;
        // Without this test the unfilled slots and the rows with kNoVk would all claim entry 0xFF.
        // The cast to a byte holds as long as slot indices stay at 255 or below.
        if (vk != kNoVirtualKey) table[vk] = static_cast<std::uint8_t>(slot);
    }
    // These four lines must follow the loop: 0x2C belongs to both KeyCode 84 and 311, and the loop
    // settles on 84. The literals 42, 29 and 56 are slot indices equal to their KeyCodes; 311 does
    // not fit a byte and has to go through KeyIndexOf.
    table[0x10] = 42;               // VK_SHIFT: left Shift
    table[0x11] = 29;               // VK_CONTROL: left Ctrl
    table[0x12] = 56;               // VK_MENU: left Alt
    table[0x2C] = KeyIndexOf(311);  // VK_SNAPSHOT: Print Screen, not Sys Req
    return table;
}

constexpr std::array<std::uint8_t, 256> kVirtualKeyTable = BuildVirtualKeyTable();

// These checks stop the build if a change to the rows or to the loop's direction lets another key
// take a code.
static_assert(kVirtualKeyTable[0x0D] == 28, "VK_RETURN gives Enter, not Num Enter");
static_assert(kVirtualKeyTable[0xA1] == 54, "VK_RSHIFT gives the first right Shift slot");
static_assert(kVirtualKeyTable[0xD1] == KeyIndexOf(353) &&
              kVirtualKeyTable[0xD2] == KeyIndexOf(354));
static_assert(kVirtualKeyTable[kNoVirtualKey] == 0);

}  // namespace

// The index is checked before the unsigned cast, since -1 would otherwise become a huge index. An
// index in range may still give an unfilled slot, so callers have to look at the fields.
const KeySlot& KeySlotAt(int slot) {
    if (slot < 0 || slot >= kKeySlotCount) return kEmptySlot;
    return kKeyTable[static_cast<std::size_t>(slot)];
}

const KeySlot& KeySlotOf(KeyCode code) {
    return KeySlotAt(KeyIndexOf(code));
}

const std::array<ConsumerUsage, kConsumerUsagePlaces>& ConsumerUsageTable() {
    return kConsumerUsageTable;
}

// A byte cannot exceed the 256 entries, so no check is needed. 0x10 and 0xA0 both give 42, and
// 0xFF gives 0.
int VirtualKeySlot(std::uint8_t virtualKey) {
    return kVirtualKeyTable[virtualKey];
}

}  // namespace tarnix
