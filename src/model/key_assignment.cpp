/*
 * Translates between key assignments and the 3-byte entries of the keyboard's key blocks. Encoding
 * takes one assignment and the key's default entry. Decoding walks a block beside the default
 * block: the default entry tells which key a position is, and a differing entry tells what that
 * key now does. Both directions share the tables and codes at the top, but they are not exact
 * mirrors: a program launch, a text and a macro's own id do not survive the trip through a key
 * block.
 */
#include "model/key_assignment.h"

#include "model/key_conversions.h"

namespace tarnix {
namespace {

struct Modifier {
    KeyCode key;
    std::uint8_t bit;
};
// Rows run from the lowest bit to the highest, and ModifierOfLowestBit relies on that order.
constexpr std::array<Modifier, 8> kModifiers = {{
    {29, 0x01},
    {42, 0x02},
    {56, 0x04},
    {347, 0x08},
    {285, 0x10},
    {54, 0x20},
    {312, 0x40},
    {348, 0x80},
}};

// A media assignment stores the row number, also in archives, so moving or inserting a row would
// change what existing records mean. New rows belong at the end, with kMediaKeyCount raised to
// match.
constexpr std::array<MediaKey, kMediaKeyCount> kMediaKeys = {{
    {0x0183, 365},
    {0x00CD, 290},
    {0x00B7, 292},
    {0x00B6, 272},
    {0x00B5, 281},
    {0x00EA, 302},
    {0x00E9, 304},
    {0x00E2, 288},
    {0x0223, 306},
    {0x0227, 359},
    {0x0226, 360},
    {0x0224, 362},
    {0x0225, 361},
    {0x022A, 358},
    {0x0221, 357},
    {0x0194, 363},
    {0x0192, 289},
    {0x018A, 364},
}};

// The first byte of an entry, which decides how the other two are read.
enum EntryKind : std::uint8_t {
    kKindNone = 0,
    kKindMouse = 1,
    kKindKeyboard = 2,
    kKindConsumer = 3,
    kKindSystem = 4,
    kKindFunction = 5,
    kKindGKey = 6,
};
// Sub codes overlap between kinds: 1 is a button for the mouse, a modifier for the keyboard and
// "play macro" for functions. Test the kind before the sub.
enum : std::uint8_t { kSubButton = 1, kSubWheel = 5, kSubModifier = 1, kSubKey = 2 };
enum : std::uint8_t { kSubPlayMacro = 1, kSubStopMacro = 2, kSubKeyboardFunction = 5 };
constexpr std::uint8_t kSubGKey = 0xA2;

constexpr KeyCode kMouseLeft = 369, kMouseRight = 370, kMouseMiddle = 371;
constexpr KeyCode kWheelUp = 353, kWheelDown = 354;

// Values are compared whole, not bit by bit, so a button value of 3 gives kNoKey. The wheel's 0xFF
// is -1 as a signed byte.
KeyCode MouseKeyOf(std::uint8_t sub, std::uint8_t value) {
    if (sub == kSubButton) {
        if (value == 1) return kMouseLeft;
        if (value == 2) return kMouseRight;
        if (value == 4) return kMouseMiddle;
    } else if (sub == kSubWheel) {
        if (value == 0x01) return kWheelUp;
        if (value == 0xFF) return kWheelDown;
    }
    return kNoKey;
}

// An assignment holds one key, so further bits are dropped: 0x06 gives 42, the key of bit 0x02. No
// bits give kNoKey.
KeyCode ModifierOfLowestBit(std::uint8_t bits) {
    for (const Modifier& modifier : kModifiers) {
        if (bits & modifier.bit) return modifier.key;
    }
    return kNoKey;
}

// Modifiers and mouse keys come first because they have entry forms of their own. Of the rest, a
// key whose usage is not of the Keyboard kind gets code 0, that is 02 02 00.
DeviceKeyEntry EncodeKey(KeyCode key) {
    if (const std::optional<DeviceKeyEntry> entry = ModifierOrMouseEntry(key)) return *entry;
    const DeviceUsage usage = DeviceUsageOf(key);
    const std::uint8_t code = usage.kind == DeviceUsageKind::Keyboard
                                  ? static_cast<std::uint8_t>(usage.code)
                                  : std::uint8_t{0};
    return {kKindKeyboard, kSubKey, code};
}

// What a key-block entry that differs from the key's default means as an assignment.
KeyAssignment AssignmentOfEntry(DeviceKeyEntry entry) {
    KeyAssignment assignment;
    // Disabled is the starting point, so 00 00 00 and every entry not recognised below end up as a
    // key that does nothing.
    assignment.type = AssignDisabled;
    const auto assignKey = [&](KeyCode key) {
        if (key == kNoKey) return;
        assignment.type = AssignKey;
        assignment.value = key;
    };
    switch (entry.kind) {
        case kKindFunction:
            if (entry.sub == kSubPlayMacro) {
                assignment.type = AssignMacro;
                // Ids of macros read from the keyboard are their positions + 1: 05 01 02 plays the
                // macro at position 2, which has id 3.
                assignment.value = entry.value + 1u;
            } else if (entry.sub == kSubStopMacro) {
                assignment.type = AssignStopMacro;
            } else if (entry.sub == kSubKeyboardFunction) {
                assignment.type = AssignFunction;
                assignment.value = entry.value;
            }
            break;
        case kKindConsumer:
            // The usage's low byte is in `sub` and its high byte in `value`: 03 83 01 is 0x0183,
            // row 0. A usage missing from the table leaves the key disabled.
            for (int row = 0; row < kMediaKeyCount; ++row) {
                if (kMediaKeys[static_cast<std::size_t>(row)].usage ==
                    (entry.sub | entry.value << 8)) {
                    assignment.type = AssignMedia;
                    assignment.value = static_cast<std::uint32_t>(row);
                    break;
                }
            }
            break;
        case kKindMouse:
            assignKey(MouseKeyOf(entry.sub, entry.value));
            break;
        case kKindKeyboard:
            if (entry.sub == kSubKey) {
                assignKey(KeyCodeFromDeviceUsage({DeviceUsageKind::Keyboard, entry.value}));
            } else if (entry.sub == kSubModifier) {
                assignKey(ModifierOfLowestBit(entry.value));
            }
            break;
        default:
            break;
    }
    return assignment;
}

}  // namespace

std::optional<DeviceKeyEntry> ModifierOrMouseEntry(KeyCode key) {
    for (const Modifier& modifier : kModifiers) {
        if (modifier.key == key) return DeviceKeyEntry{kKindKeyboard, kSubModifier, modifier.bit};
    }
    switch (key) {
        case kMouseLeft:
            return DeviceKeyEntry{kKindMouse, kSubButton, 1};
        case kMouseRight:
            return DeviceKeyEntry{kKindMouse, kSubButton, 2};
        case kMouseMiddle:
            return DeviceKeyEntry{kKindMouse, kSubButton, 4};
        case kWheelUp:
            return DeviceKeyEntry{kKindMouse, kSubWheel, 0x01};
        case kWheelDown:
            return DeviceKeyEntry{kKindMouse, kSubWheel, 0xFF};
        default:
            return std::nullopt;
    }
}

// The span points into `table`, so writes through it change the table. `layer` is not checked and
// must be 0 to kLayerCount - 1.
AssignmentLayer LayerOf(AssignmentTable& table, int layer) {
    return AssignmentLayer(table.data() + static_cast<std::size_t>(layer) * kLayerRecordCount,
                           kLayerRecordCount);
}

DeviceKeyEntry EntryAt(std::span<const std::uint8_t> block, unsigned position) {
    const std::size_t at = std::size_t{position} * 3;
    // All three bytes must fit: position 125 takes bytes 375 to 377 and needs a block of at least
    // 378.
    if (at + 3 > block.size()) return {};
    return {block[at], block[at + 1], block[at + 2]};
}

void StoreEntry(std::span<std::uint8_t> block, unsigned position, DeviceKeyEntry entry) {
    const std::size_t at = std::size_t{position} * 3;
    // An entry past the end is dropped without notice, so the caller has to size the block for its
    // positions.
    if (at + 3 > block.size()) return;
    block[at] = entry.kind;
    block[at + 1] = entry.sub;
    block[at + 2] = entry.value;
}

DeviceKeyEntry GKeyEntry(int gKey) {
    return {kKindGKey, kSubGKey, static_cast<std::uint8_t>(gKey)};
}

const std::array<MediaKey, kMediaKeyCount>& MediaKeyTable() {
    return kMediaKeys;
}

std::uint16_t GKeyCodeOfIndex(int index) {
    // The second run starts again at its own base: index 264 gives 0x0309 and 265 gives 0x1301.
    if (index >= 256 && index <= 264) return static_cast<std::uint16_t>(0x0301 + index - 256);
    if (index >= 265 && index <= 273) return static_cast<std::uint16_t>(0x1301 + index - 265);
    return 0;
}

KeyCode DecodeKeyEntry(DeviceKeyEntry entry) {
    switch (entry.kind) {
        case kKindMouse:
            return MouseKeyOf(entry.sub, entry.value);
        case kKindKeyboard:
            if (entry.sub == kSubKey)
                return KeyCodeFromDeviceUsage({DeviceUsageKind::Keyboard, entry.value});
            // Any sub other than kSubKey is read as modifier bits here, whereas AssignmentOfEntry
            // insists on kSubModifier.
            return ModifierOfLowestBit(entry.value);
        case kKindConsumer:
            return KeyCodeFromDeviceUsage(
                {DeviceUsageKind::Consumer,
                 static_cast<std::uint16_t>(entry.sub | entry.value << 8)});
        case kKindSystem:
            return KeyCodeFromDeviceUsage(
                {DeviceUsageKind::SystemControl,
                 static_cast<std::uint16_t>(entry.sub | entry.value << 8)});
        case kKindGKey:
            // Only G-keys 1-18 exist; another number names no key.
            if (entry.sub != kSubGKey || entry.value < 1 || entry.value > kGKeyCount) return kNoKey;
            return GKeyCode(entry.value);
        default:
            return kNoKey;
    }
}

// `macroPosition` is called only for macro assignments, but must hold a function then: calling an
// empty std::function throws.
DeviceKeyEntry EncodeAssignment(const KeyAssignment& assignment, DeviceKeyEntry defaultEntry,
                                const MacroPositionLookup& macroPosition) {
    switch (assignment.type) {
        case AssignDefault:
        // The block carries no trace of a launch. Reading it back finds the default entry, and
        // DecodeKeyBlock leaves the key at AssignDefault.
        case AssignLaunch:
            return defaultEntry;
        case AssignKey:
            return EncodeKey(static_cast<KeyCode>(assignment.value));
        case AssignMacro: {
            // The entry holds the position, not the id: a macro with id 7 at position 2 becomes 05
            // 01 02 and reads back as id 3.
            const int position = macroPosition(assignment.value);
            if (position < 0) return defaultEntry;
            return {kKindFunction, kSubPlayMacro, static_cast<std::uint8_t>(position)};
        }
        case AssignStopMacro:
            return {kKindFunction, kSubStopMacro, 0};
        case AssignMedia: {
            // The range check keeps a bad row from reading past the table; such a row gives usage
            // 0, entry 03 00 00. Row 0 gives 03 83 01.
            const std::uint16_t usage =
                assignment.value < kMediaKeyCount ? kMediaKeys[assignment.value].usage : 0;
            return {kKindConsumer, static_cast<std::uint8_t>(usage & 0xFF),
                    static_cast<std::uint8_t>(usage >> 8)};
        }
        case AssignFunction:
            return {kKindFunction, kSubKeyboardFunction,
                    static_cast<std::uint8_t>(assignment.value & 0xFF)};
        case AssignDisabled:
        // A text is encoded like a disabled key, so a key block read back cannot tell the two
        // apart.
        case AssignText:
        default:
            return {};
    }
}

void ResetLayer(AssignmentLayer layer) {
    for (KeyAssignment& record : layer)
        record = {};
    // This must follow the clearing loop, which sets every gKeyCode to 0.
    for (int index = 256; index < 256 + kGKeyCount; ++index)
        layer[index].gKeyCode = GKeyCodeOfIndex(index);
}

void ResetAssignmentTable(AssignmentTable& table) {
    table.fill({});
    ResetLayer(LayerOf(table, 0));
}

// For example, default entry 02 01 01 names key 29; if the block holds 05 01 02 there, the record
// of key 29 becomes AssignMacro with value 3. Whatever the layer held before is lost, including
// launches and texts.
void DecodeKeyBlock(AssignmentLayer layer, std::span<const std::uint8_t> block,
                    std::span<const std::uint8_t> defaultBlock, unsigned keyCount) {
    ResetLayer(layer);
    for (unsigned position = 0; position < keyCount; ++position) {
        const DeviceKeyEntry entry = EntryAt(block, position);
        const DeviceKeyEntry defaultEntry = EntryAt(defaultBlock, position);
        // The reset above already left this record at AssignDefault. Positions past the end of
        // both blocks compare equal as zeros and stop here too.
        if (entry == defaultEntry) continue;
        const KeyCode key = DecodeKeyEntry(defaultEntry);
        // Without a key there is no record to put the assignment in.
        if (key == kNoKey) continue;
        KeyAssignment& record = layer[static_cast<std::size_t>(KeyIndexOf(key))];
        // AssignmentOfEntry returns a fresh record with gKeyCode 0, so the code set by ResetLayer
        // is saved and put back.
        const std::uint16_t gKeyCode = record.gKeyCode;
        record = AssignmentOfEntry(entry);
        record.gKeyCode = gKeyCode;
    }
}

}  // namespace tarnix
