// The whole configuration of a keyboard as one JSON text a person can read, edit and keep under
// version control: for each of the three profiles its keys that are not at their default, its
// lighting and its per-key colours, and the macros.
//
//   {
//     "format": "tarnix-keyboard-configuration",
//     "version": 1,
//     "profiles": [
//       {"keys": {"B": "key:C", "G1": "macro:1"},
//        "lighting": {"mode": 1, "brightness": 5, "speed": 2, "direction": 0,
//                     "multicolor": true, "color": "FF0000", "reportRate": 0, "colorChoice": 0},
//        "colors": {"A": "FF0000", "FN": "0000FF", "GKEYS": "00FF00"}},
//       ...two more...
//     ],
//     "macros": [{"id": 1, "name": "Combo", "cycles": 1, "playMode": 0,
//                 "steps": ["press A 50", "release A 0"]}]
//   }
//
// Actions: default, disabled, stop-macro, key:NAME, mouse:left|right|middle|wheelup|wheeldown,
// media:NAME or 0-17, function:0-10, macro:ID. A text is parsed whole and checked before
// anything is used: it is either a whole valid configuration or refused with the path of the
// first wrong entry (e.g. "profiles[1].keys.A") and why. What the keyboard cannot hold as written
// is refused, so that an import leaves the keyboard as the text describes it: a key that launches
// a program or types a text (launch:PATH, text:TEXT; only an archive keeps those), a play mode
// other than 0, a macro step the keyboard would round or drop, a name it would cut, and a member
// named twice in one object.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lighting/lighting_change.h"
#include "lighting/lighting_record.h"
#include "lighting/preview_tables.h"
#include "model/key_assignment.h"
#include "model/macro.h"

namespace tarnix {

class TextLookup;

inline constexpr std::string_view kConfigurationFormat = "tarnix-keyboard-configuration";
inline constexpr int kConfigurationVersion = 1;
// Larger texts are refused unread: a full configuration takes far less.
inline constexpr std::size_t kMaxConfigurationBytes = 8 * 1024 * 1024;

// One key of a profile that is not at its default.
struct ConfiguredKey {
    int index = 0;  // record index within the profile's layer: 0-255 keys, 256-273 G1-G18
    KeyAssignment record;
    std::u16string text;  // the path of a launch key, the text of a text key
    bool operator==(const ConfiguredKey&) const = default;
};

struct ConfiguredLighting {
    int mode = 1;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    bool multicolour = false;
    std::array<std::uint8_t, 3> colour{};
    int reportRate = 0;
    int colourChoice = 0;
    bool operator==(const ConfiguredLighting&) const = default;
};

struct ConfiguredProfile {
    std::vector<ConfiguredKey> keys;  // by record index
    ConfiguredLighting lighting;
    std::vector<std::pair<int, Rgb>> colours;  // key position and its colour, by position
};

struct Configuration {
    std::array<ConfiguredProfile, 3> profiles;
    MacroList macros;
};

struct ConfigurationError {
    std::string path;  // the wrong entry, e.g. "profiles[1].keys.A"; empty for the whole text
    std::string reason;
};

// The text of a configuration, ending in a line break. Launch and text keys are written as
// launch:PATH and text:TEXT, which ParseConfiguration refuses.
std::string FormatConfiguration(const Configuration& configuration);

// The configuration a text describes, or nothing and the first wrong entry. Key names are read
// as the command line reads them (any of a key's names, in any case).
std::optional<Configuration> ParseConfiguration(std::string_view text, const TextLookup& texts,
                                                ConfigurationError& error);

// What a profile's lighting record holds, and the edit that makes a record hold it.
ConfiguredLighting ConfiguredLightingOf(const LightingRecord& record);
LightingChange ChangeTo(const ConfiguredLighting& lighting, const LightingRecord& record);

// An action as the command line and the configuration text write it ("key:B", "macro:3"), and
// back. `macros` are the macros a "macro:ID" may name; a key playing one carries its cycle count.
// Launch and text actions are read only when `text` is given, and their text goes there.
std::string ActionText(const KeyAssignment& record, std::u16string_view text);
std::optional<KeyAssignment> ActionNamed(std::string_view action, const TextLookup& texts,
                                         std::span<const MacroRecord> macros, std::u16string* text);

// The record index a key name gives: G1-G18, or a key of the key table; nothing otherwise.
std::optional<int> KeyRecordNamed(std::string_view word, const TextLookup& texts);
// The name FormatConfiguration gives the key of record index 0-273.
std::string KeyRecordName(int index);

}  // namespace tarnix
