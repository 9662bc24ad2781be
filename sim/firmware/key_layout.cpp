/*
 * Holds the fixed table of ordinary keys and turns it into the key block a keyboard starts with.
 * VariantForProduct maps a product id to a Variant, and BuildDefaultKeyBlock uses that variant's
 * sizes to lay out the table and the G-key positions as 3-byte entries. KeySlots hands out the
 * same table, so a key's position, usage and name come from one place. Nothing here changes at run
 * time, so the calls may come in any order.
 */
#include "key_layout.h"

namespace tarnix_sim {

namespace {

// Rows of the key matrix hold 21 positions each: function row from 0, number row from 21, top
// letter row from 42, home row from 63, bottom letter row from 84, space row from 105.
constexpr KeySlot Key(std::uint8_t position, std::uint8_t usage, std::string_view name) {
    // The zero modifier bit marks an ordinary key: BuildDefaultKeyBlock chooses the form of the
    // entry by that field alone.
    return KeySlot{position, usage, 0, name};
}
constexpr KeySlot Modifier(std::uint8_t position, std::uint8_t bit, std::string_view name) {
    // The bit is a mask, not an index: right Shift passes 0x20, which is bit 5 of the modifier
    // byte.
    return KeySlot{position, 0, bit, name};
}

constexpr KeySlot kKeys[] = {
    Key(0, 0x29, "Esc"),
    Key(1, 0x3A, "F1"),
    Key(2, 0x3B, "F2"),
    Key(3, 0x3C, "F3"),
    Key(4, 0x3D, "F4"),
    Key(5, 0x3E, "F5"),
    Key(6, 0x3F, "F6"),
    Key(7, 0x40, "F7"),
    Key(8, 0x41, "F8"),
    Key(9, 0x42, "F9"),
    Key(10, 0x43, "F10"),
    Key(11, 0x44, "F11"),
    Key(12, 0x45, "F12"),
    Key(14, 0x46, "Print Screen"),
    Key(15, 0x47, "Scroll Lock"),
    Key(16, 0x48, "Pause"),

    Key(21, 0x35, "grave accent"),
    Key(22, 0x1E, "1"),
    Key(23, 0x1F, "2"),
    Key(24, 0x20, "3"),
    Key(25, 0x21, "4"),
    Key(26, 0x22, "5"),
    Key(27, 0x23, "6"),
    Key(28, 0x24, "7"),
    Key(29, 0x25, "8"),
    Key(30, 0x26, "9"),
    Key(31, 0x27, "0"),
    Key(32, 0x2D, "minus"),
    Key(33, 0x2E, "equals"),
    Key(34, 0x2A, "Backspace"),
    Key(35, 0x49, "Insert"),
    Key(36, 0x4A, "Home"),
    Key(37, 0x4B, "Page Up"),
    Key(38, 0x53, "Num Lock"),
    Key(39, 0x54, "keypad slash"),
    Key(40, 0x55, "keypad asterisk"),
    Key(41, 0x56, "keypad minus"),

    Key(42, 0x2B, "Tab"),
    Key(43, 0x14, "Q"),
    Key(44, 0x1A, "W"),
    Key(45, 0x08, "E"),
    Key(46, 0x15, "R"),
    Key(47, 0x17, "T"),
    Key(48, 0x1C, "Y"),
    Key(49, 0x18, "U"),
    Key(50, 0x0C, "I"),
    Key(51, 0x12, "O"),
    Key(52, 0x13, "P"),
    Key(53, 0x2F, "left bracket"),
    Key(54, 0x30, "right bracket"),
    Key(55, 0x28, "Enter"),
    Key(56, 0x4C, "Delete"),
    Key(57, 0x4D, "End"),
    Key(58, 0x4E, "Page Down"),
    Key(59, 0x5F, "keypad 7"),
    Key(60, 0x60, "keypad 8"),
    Key(61, 0x61, "keypad 9"),
    Key(62, 0x57, "keypad plus"),

    Key(63, 0x39, "Caps Lock"),
    Key(64, 0x04, "A"),
    Key(65, 0x16, "S"),
    Key(66, 0x07, "D"),
    Key(67, 0x09, "F"),
    Key(68, 0x0A, "G"),
    Key(69, 0x0B, "H"),
    Key(70, 0x0D, "J"),
    Key(71, 0x0E, "K"),
    Key(72, 0x0F, "L"),
    Key(73, 0x33, "semicolon"),
    Key(74, 0x34, "apostrophe"),
    Key(76, 0x31, "backslash"),
    Key(80, 0x5C, "keypad 4"),
    Key(81, 0x5D, "keypad 5"),
    Key(82, 0x5E, "keypad 6"),

    Modifier(84, 0x02, "left Shift"),
    Key(85, 0x64, "extra key K45"),
    Key(86, 0x1D, "Z"),
    Key(87, 0x1B, "X"),
    Key(88, 0x06, "C"),
    Key(89, 0x19, "V"),
    Key(90, 0x05, "B"),
    Key(91, 0x11, "N"),
    Key(92, 0x10, "M"),
    Key(93, 0x36, "comma"),
    Key(94, 0x37, "full stop"),
    Key(95, 0x38, "slash"),
    Key(96, 0x87, "extra key K56"),
    Modifier(97, 0x20, "right Shift"),
    Key(99, 0x52, "Up"),
    Key(101, 0x59, "keypad 1"),
    Key(102, 0x5A, "keypad 2"),
    Key(103, 0x5B, "keypad 3"),
    Key(104, 0x58, "keypad Enter"),

    Modifier(105, 0x01, "left Ctrl"),
    Modifier(106, 0x08, "left Windows"),
    Modifier(107, 0x04, "left Alt"),
    Key(108, 0x2C, "Space"),
    Modifier(109, 0x40, "right Alt"),
    Key(111, 0x65, "Menu"),
    Modifier(112, 0x80, "right Windows"),
    Modifier(113, 0x10, "right Ctrl"),
    Key(119, 0x50, "Left"),
    Key(120, 0x51, "Down"),
    Key(121, 0x4F, "Right"),
    Key(123, 0x62, "keypad 0"),
    Key(124, 0x63, "keypad full stop"),
};

// With the 18 G-keys, Fn at 110 and the shared colour position 125, these 106 keys fill positions
// 0 to 125 exactly once, so a new key must take its position from one of those.
static_assert(std::size(kKeys) == 106);

}  // namespace

// Zero is a real product id here, so callers must test the optional, not the number.
std::optional<Variant> VariantForProduct(std::uint16_t product_id) {
    if (product_id == kFullVariant.product_id) return kFullVariant;
    if (product_id == kCompactVariant.product_id) return kCompactVariant;
    return std::nullopt;
}

std::span<const KeySlot> KeySlots() {
    // The table has static storage, so the span stays valid for the whole run.
    return kKeys;
}

std::vector<std::uint8_t> BuildDefaultKeyBlock(const Variant& variant) {
    // The full variant uses 128 * 3 = 384 of its 512 bytes and the rest stays zero; the compact
    // one fills its 378 bytes exactly.
    std::vector<std::uint8_t> block(variant.key_block_length, 0);
    auto put = [&](unsigned position, std::uint8_t kind, std::uint8_t sub, std::uint8_t value) {
        // Keeps the writes inside the block should a variant have fewer positions than the table
        // names.
        if (position >= variant.key_count) return;
        block[position * 3] = kind;
        block[position * 3 + 1] = sub;
        block[position * 3 + 2] = value;
    };
    for (const KeySlot& key : kKeys) {
        if (key.modifier_bit != 0) {
            // Left Shift at position 84 becomes bytes 252 to 254 with the values 02 01 02.
            put(key.position, kEntryKindKey, kEntrySubModifier, key.modifier_bit);
        } else {
            put(key.position, kEntryKindKey, kEntrySubUsage, key.usage);
        }
    }
    for (std::size_t n = 0; n < kGKeyPositions.size(); ++n) {
        // The array counts from 0 but G-keys from 1: n = 0 puts 06 A2 01 at position 13, bytes 39
        // to 41.
        put(kGKeyPositions[n], kEntryKindGKey, kEntrySubGKey, static_cast<std::uint8_t>(n + 1));
    }
    return block;
}

}  // namespace tarnix_sim
