// Macros as the program keeps them (MacroRecord, 32,512 bytes, the same in memory and in
// archive files) and the device macro image: the compact form in which the whole list travels to
// the keyboard and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/key_assignment.h"

namespace tarnix {

class TextLookup;

struct MacroAction {
    std::uint32_t delay = 0;  // ms of pause after this action
    std::uint16_t keyCode = 0;
    std::uint16_t direction = 0;  // 0 press, 1 release
    bool operator==(const MacroAction&) const = default;
};
static_assert(sizeof(MacroAction) == 8);

inline constexpr int kMaxMacros = 100;
inline constexpr int kMaxMacroActions = 4000;
inline constexpr int kMacroNameUnits = 250;  // 249 characters and the terminator
// The keyboard keeps a step's pause as a count of 10 ms in 12 bits: 0 to 40950 ms, and a pause
// between two steps of 10 ms is rounded down.
inline constexpr std::uint32_t kMacroDelayUnitMs = 10;
inline constexpr std::uint32_t kMaxMacroDelayMs = 0x0FFF * kMacroDelayUnitMs;

struct MacroRecord {
    char16_t name[kMacroNameUnits] = {};
    std::uint8_t cycleCount = 0;
    std::uint8_t reserved = 0;
    std::uint16_t newFlag = 0;   // 1 while the macro exists only in an editor's list
    std::uint16_t playMode = 0;  // 0..2, kept but not sent to the keyboard
    std::uint16_t id = 0;        // 1..100, unique within the list
    std::uint16_t actionCount = 0;
    std::uint16_t reserved2 = 0;
    MacroAction actions[kMaxMacroActions] = {};

    std::u16string_view Name() const;        // up to the terminator, at most 250 units
    void SetName(std::u16string_view text);  // cut to 249 units
    // The actions in use; a count above the maximum is taken as the maximum.
    std::span<const MacroAction> Actions() const;
};
static_assert(sizeof(MacroRecord) == 32512);

using MacroList = std::vector<MacroRecord>;

inline constexpr std::uint16_t kMacroImageMagic = 0x55AA;
inline constexpr std::size_t kMacroImageHeaderSize = 16;

struct MacroImageSizes {
    std::size_t withNames = 0;
    std::size_t withoutNames = 0;
};

MacroImageSizes MacroImageSizesOf(std::span<const MacroRecord> macros);

// The image of `macros` in a buffer of exactly its size (see MacroImageSizesOf).
std::vector<std::uint8_t> BuildMacroImage(std::span<const MacroRecord> macros, bool withNames);

// The entry an action's key is sent as inside a macro.
DeviceKeyEntry MacroEntryOf(KeyCode key);

// The macros of an image read from the keyboard. Nothing outside the image is read: an image
// without the magic holds no macros, and decoding stops at the first entry that does not fit.
// Macros get the id position + 1; an image without names names them "MACRO_NEW_PREFIX" + n.
MacroList DecodeMacroImage(std::span<const std::uint8_t> image, const TextLookup& texts);

// Ids and positions within a list: whether a macro has the id, position of an id (0 when
// absent) and id at a position (0 outside the list).
bool HoldsMacro(std::span<const MacroRecord> macros, std::uint32_t id);
int MacroPositionOf(std::span<const MacroRecord> macros, std::uint32_t id);
std::uint16_t MacroIdAt(std::span<const MacroRecord> macros, int position);

}  // namespace tarnix
