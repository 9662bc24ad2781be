/*
 * Converts the macro list to the keyboard's byte image and back, and looks macros up by id or
 * position. An image is a header, a table of 16-bit offsets, then one entry per macro: a four-byte
 * head, four bytes per action and, if wanted, the name. Building computes the exact size first and
 * then fills the buffer front to back; decoding follows the offsets and checks each entry against
 * the image's end before reading it. The size calculation, the builder and the decoder share this
 * layout and must change together.
 */
#include "model/macro.h"

#include <algorithm>
#include <cstring>

#include "model/key_conversions.h"
#include "model/key_table.h"
#include "platform/text_encoding.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

// 40950 / 10 = 4095 = 0x0FFF, the low 12 bits of an action's first word.
constexpr std::uint16_t kDelayMask = kMaxMacroDelayMs / kMacroDelayUnitMs;
// The top bit of the same word; bits 12 to 14 between it and the delay hold the entry kind.
constexpr std::uint16_t kPressBit = 0x8000;

// Low byte first: 0xAA, 0x55 reads as 0x55AA. There is no bounds check, so the caller must know
// that `at + 1` lies inside.
std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void WriteU16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::size_t NameLength(const MacroRecord& macro) {
    return macro.Name().size();
}

// The fixed four bytes are the action count (2), the cycle count and the name length. Two actions
// and a three-unit name take 4 + 8 + 6 = 18 bytes, or 12 without names.
std::size_t EntrySize(const MacroRecord& macro, bool withNames) {
    return 4 + 4 * macro.Actions().size() + (withNames ? 2 * NameLength(macro) : 0);
}

}  // namespace

// If no terminator is found, `end` is the end of the array and the name is all 250 units.
std::u16string_view MacroRecord::Name() const {
    const char16_t* end = std::find(name, name + kMacroNameUnits, u'\0');
    return std::u16string_view(name, static_cast<std::size_t>(end - name));
}

// Clearing the whole array first leaves nothing of a longer old name and guarantees the terminator
// after at most 249 units. `text` must not view this record's own name, which the fill erases.
void MacroRecord::SetName(std::u16string_view text) {
    std::fill(std::begin(name), std::end(name), u'\0');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kMacroNameUnits - 1), name);
}

std::span<const MacroAction> MacroRecord::Actions() const {
    return std::span(actions, std::min<std::size_t>(actionCount, kMaxMacroActions));
}

// Two macros without actions or names need 16 + 2 * 2 + 2 * 4 = 28 bytes.
MacroImageSizes MacroImageSizesOf(std::span<const MacroRecord> macros) {
    MacroImageSizes sizes{kMacroImageHeaderSize + 2 * macros.size(),
                          kMacroImageHeaderSize + 2 * macros.size()};
    for (const MacroRecord& macro : macros) {
        sizes.withoutNames += EntrySize(macro, false);
        sizes.withNames += EntrySize(macro, true);
    }
    return sizes;
}

// Picks the entry by the key's device usage kind. A key with no usable entry gives a default one,
// so its step still fills its four bytes and the sizes stay right.
DeviceKeyEntry MacroEntryOf(KeyCode key) {
    const DeviceUsage usage = DeviceUsageOf(key);
    const auto code = static_cast<std::uint8_t>(usage.code);
    switch (usage.kind) {
        case DeviceUsageKind::SystemControl:
            return {4, code, 0};
        case DeviceUsageKind::Mouse:
            return ModifierOrMouseEntry(key).value_or(DeviceKeyEntry{});
        case DeviceUsageKind::Keyboard: {
            if (code >= 0xC0 && code <= 0xD1) {  // media keys travel as their consumer usage
                const std::uint16_t consumer =
                    ConsumerUsageTable()[code - kFirstConsumerDeviceCode].usage;
                // Low byte first again: a usage of 0x0183 becomes {3, 0x83, 0x01}.
                return {3, static_cast<std::uint8_t>(consumer & 0xFF),
                        static_cast<std::uint8_t>(consumer >> 8)};
            }
            // Modifiers have entries of their own, so they are tried before the plain key form.
            return ModifierOrMouseEntry(key).value_or(DeviceKeyEntry{2, 2, code});
        }
        default:
            return {};
    }
}

// The total size and the offsets are 16-bit fields, so they can describe an image of up to 65535
// bytes.
std::vector<std::uint8_t> BuildMacroImage(std::span<const MacroRecord> macros, bool withNames) {
    const MacroImageSizes sizes = MacroImageSizesOf(macros);
    std::vector<std::uint8_t> image(withNames ? sizes.withNames : sizes.withoutNames);
    WriteU16(image, 0, kMacroImageMagic);
    WriteU16(image, 2, static_cast<std::uint16_t>(image.size()));
    WriteU16(image, 4, static_cast<std::uint16_t>(macros.size()));
    WriteU16(image, 6, withNames ? 1 : 0);
    std::size_t at = kMacroImageHeaderSize + 2 * macros.size();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        const MacroRecord& macro = macros[i];
        const std::span<const MacroAction> actions = macro.Actions();
        // Without names the empty view makes the length byte 0 and the loop over units write
        // nothing.
        const std::u16string_view name = withNames ? macro.Name() : std::u16string_view{};
        WriteU16(image, kMacroImageHeaderSize + 2 * i, static_cast<std::uint16_t>(at));
        WriteU16(image, at, static_cast<std::uint16_t>(actions.size()));
        image[at + 2] = macro.cycleCount;
        // Fits a byte, since a name has at most 250 units.
        image[at + 3] = static_cast<std::uint8_t>(name.size());
        at += 4;
        for (const MacroAction& action : actions) {
            const DeviceKeyEntry entry = MacroEntryOf(action.keyCode);
            // The division drops the remainder, and the mask keeps a long delay out of the kind
            // bits. A press with a 57 ms delay and kind 2 gives 5 | 0x2000 | 0x8000 = 0xA005.
            std::uint16_t word =
                static_cast<std::uint16_t>((action.delay / kMacroDelayUnitMs) & kDelayMask);
            word |= static_cast<std::uint16_t>((entry.kind & 0x07) << 12);
            if (action.direction == 0) word |= kPressBit;
            WriteU16(image, at, word);
            image[at + 2] = entry.sub;
            image[at + 3] = entry.value;
            at += 4;
        }
        for (char16_t unit : name) {
            WriteU16(image, at, static_cast<std::uint16_t>(unit));
            at += 2;
        }
    }
    return image;
}

MacroList DecodeMacroImage(std::span<const std::uint8_t> image, const TextLookup& texts) {
    MacroList macros;
    // The size test comes first, so the magic is read only when a whole header is there.
    if (image.size() < kMacroImageHeaderSize || ReadU16(image, 0) != kMacroImageMagic)
        return macros;
    // Takes the smaller of the buffer and the size the header states, so bytes after the image are
    // ignored.
    const std::span<const std::uint8_t> bounded =
        image.first(std::min<std::size_t>(image.size(), ReadU16(image, 2)));
    std::size_t count = std::min<std::size_t>(ReadU16(image, 4), kMaxMacros);
    if (bounded.size() < kMacroImageHeaderSize + 2 * count) return macros;
    // Records are large (room for every action); growing the list would copy them again and again.
    macros.reserve(count);
    const std::u16string prefix = Utf8ToUtf16(texts.Text("MACRO_NEW_PREFIX"));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = ReadU16(bounded, kMacroImageHeaderSize + 2 * i);
        if (at + 4 > bounded.size()) break;
        const std::size_t actionCount = ReadU16(bounded, at);
        const std::size_t nameLength = bounded[at + 3];
        // Stops instead of skipping: the macros decoded so far stay, and the id `i + 1` keeps
        // matching the position in the list.
        if (actionCount > kMaxMacroActions ||
            at + 4 + 4 * actionCount + 2 * nameLength > bounded.size())
            break;
        MacroRecord& macro = macros.emplace_back();
        macro.cycleCount = bounded[at + 2];
        macro.id = static_cast<std::uint16_t>(i + 1);
        macro.actionCount = static_cast<std::uint16_t>(actionCount);
        for (std::size_t j = 0; j < actionCount; ++j) {
            const std::size_t word = at + 4 + 4 * j;
            const std::uint16_t first = ReadU16(bounded, word);
            // 0xA005 splits into kind 2 here, and below into delay 5 * 10 = 50 ms and direction 0,
            // a press.
            const DeviceKeyEntry entry{static_cast<std::uint8_t>(first >> 12 & 0x07),
                                       bounded[word + 2], bounded[word + 3]};
            macro.actions[j] = {static_cast<std::uint32_t>(first & kDelayMask) * kMacroDelayUnitMs,
                                DecodeKeyEntry(entry),
                                static_cast<std::uint16_t>(first & kPressBit ? 0 : 1)};
        }
        std::u16string name;
        const std::size_t nameAt = at + 4 + 4 * actionCount;
        for (std::size_t c = 0; c < nameLength; ++c)
            name += static_cast<char16_t>(ReadU16(bounded, nameAt + 2 * c));
        // A length of 0 gets the numbered default, with 3 for the third macro. The length byte can
        // say up to 255, and SetName cuts that to 249.
        macro.SetName(nameLength > 0 ? name : prefix + Utf8ToUtf16(std::to_string(i + 1)));
    }
    return macros;
}

// 0 is also the first macro's position; HoldsMacro tells the two cases apart.
int MacroPositionOf(std::span<const MacroRecord> macros, std::uint32_t id) {
    for (std::size_t position = 0; position < macros.size(); ++position) {
        if (macros[position].id == id) return static_cast<int>(position);
    }
    return 0;
}

bool HoldsMacro(std::span<const MacroRecord> macros, std::uint32_t id) {
    return std::any_of(macros.begin(), macros.end(),
                       [&](const MacroRecord& macro) { return macro.id == id; });
}

// The test for a negative position must precede the cast, which would turn it into a huge index.
std::uint16_t MacroIdAt(std::span<const MacroRecord> macros, int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= macros.size()) return 0;
    return macros[static_cast<std::size_t>(position)].id;
}

}  // namespace tarnix
