// What one key of one profile does (KeyAssignment, 16 bytes, the same in memory and in archive
// files), the keyboard's 3-byte function code (DeviceKeyEntry), and the conversions between
// them: encoding an assignment for a key block and decoding key blocks read from the keyboard.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "model/key_code.h"

namespace tarnix {

static_assert(std::endian::native == std::endian::little,
              "assignment records and archives are little-endian in memory and in files");

enum AssignmentType : std::uint16_t {
    AssignDefault = 0,    // the key keeps its default function
    AssignDisabled = 1,   // the key does nothing
    AssignKey = 2,        // another key, a mouse button or the wheel: value = KeyCode
    AssignLaunch = 3,     // launch a program: the path is in the record's text slot
    AssignMacro = 4,      // play a macro: value = macro id
    AssignStopMacro = 5,  // stop the macro being played
    AssignText = 6,       // type a text block: the text is in the record's text slot
    AssignMedia = 7,      // multimedia key: value = row of the media key table
    AssignFunction = 8,   // keyboard function 0-10
};

struct KeyAssignment {
    std::uint16_t type = AssignDefault;
    std::uint16_t gKeyCode = 0;  // the G-key code, or a macro's cycle count
    std::uint32_t value = 0;
    std::uint32_t mark = 0;  // selection mark, kept and archived only
    std::uint32_t reserved = 0;
    bool operator==(const KeyAssignment&) const = default;
};
static_assert(sizeof(KeyAssignment) == 16);

inline constexpr int kLayerCount = 4;  // profiles 1-3 and one spare layer
inline constexpr int kAssignmentRecords = kLayerCount * kLayerRecordCount;
using AssignmentTable = std::array<KeyAssignment, kAssignmentRecords>;
using AssignmentLayer = std::span<KeyAssignment, kLayerRecordCount>;

AssignmentLayer LayerOf(AssignmentTable& table, int layer);

struct DeviceKeyEntry {
    std::uint8_t kind = 0;
    std::uint8_t sub = 0;
    std::uint8_t value = 0;
    bool operator==(const DeviceKeyEntry&) const = default;
};

// The entry at key position `position` of a key block, or 00 00 00 past its end.
DeviceKeyEntry EntryAt(std::span<const std::uint8_t> block, unsigned position);
void StoreEntry(std::span<std::uint8_t> block, unsigned position, DeviceKeyEntry entry);
// The entry that marks G-key n (1..18) in a default key block.
DeviceKeyEntry GKeyEntry(int gKey);

struct MediaKey {
    std::uint16_t usage;  // consumer page usage the key sends
    KeyCode keyCode;      // the key whose name names it
};
inline constexpr int kMediaKeyCount = 18;
const std::array<MediaKey, kMediaKeyCount>& MediaKeyTable();

inline constexpr int kKeyboardFunctionCount = 11;

// The G-key code of record index 256-273 (0x0301-0x0309, 0x1301-0x1309), 0 elsewhere.
std::uint16_t GKeyCodeOfIndex(int index);

// The entry of a modifier (02 01 bit) or of a mouse button or wheel step (01 01 n, 01 05 +-1),
// the same in key maps and in macros; nothing for any other key.
std::optional<DeviceKeyEntry> ModifierOrMouseEntry(KeyCode key);

// The key an entry stands for, 0 when none.
KeyCode DecodeKeyEntry(DeviceKeyEntry entry);

// The position of the macro with `id` in the macro list, or -1 when none has it: a key whose
// macro is gone keeps its default entry rather than playing whichever macro stands first.
using MacroPositionLookup = std::function<int(std::uint32_t id)>;

// The entry a key gets for its assignment; `defaultEntry` is its entry in the default block.
DeviceKeyEntry EncodeAssignment(const KeyAssignment& assignment, DeviceKeyEntry defaultEntry,
                                const MacroPositionLookup& macroPosition);

// All records zero, then the G-key codes in records 256-273.
void ResetLayer(AssignmentLayer layer);
// All records zero, then the G-key codes in layer 0 only.
void ResetAssignmentTable(AssignmentTable& table);

// Rebuilds a layer from a key block read from the keyboard, position by position against the
// default block; reads nothing outside either block.
void DecodeKeyBlock(AssignmentLayer layer, std::span<const std::uint8_t> block,
                    std::span<const std::uint8_t> defaultBlock, unsigned keyCount);

}  // namespace tarnix
