/*
 * Reads and writes the configuration as JSON text, and translates its lighting part from and to
 * lighting records. ParseConfiguration tests the size and nesting of the raw text, parses it while
 * DuplicateMembers watches for repeated names, and then has Reader check and convert the values.
 * Reader takes the macros before the profiles, since a key that plays a macro is looked up among
 * them. Reading stops at the first failure, which is reported with the path of the value at fault.
 * KeyRecordNamed and KeyRecordName, and ActionNamed and ActionText, are counterparts, so a change
 * to the words of one needs the same in the other.
 */
#include "model/configuration_file.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "lighting/key_colour_table.h"
#include "model/key_conversions.h"
#include "model/key_words.h"
#include "model/macro_text.h"
#include "platform/ini_document.h"
#include "platform/text_encoding.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Deeper nesting than a configuration has is refused before the text is parsed, so that no
// text can make the parser or the value it builds recurse without bound.
constexpr int kMaxNesting = 8;
// A profile's records are the key slots followed by the G-keys, so G1 has index kKeySlotCount.
constexpr int kRecordsPerProfile = kKeySlotCount + kGKeyCount;

// The words after "mouse:" in an action, matched exactly as written here. They become ordinary key
// records with these codes.
constexpr std::pair<std::string_view, KeyCode> kMouse[] = {
    {"left", 369}, {"right", 370}, {"middle", 371}, {"wheelup", 353}, {"wheeldown", 354}};

// Scans the raw text and tracks strings, so that brackets inside a name or a step do not count. A
// configuration itself nests four deep: document, macro list, macro, steps. Malformed text may
// pass, for instance when a stray closing bracket takes the depth below zero; refusing that is
// left to the parser.
bool NestedTooDeeply(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::string HexOf(const std::array<std::uint8_t, 3>& colour) {
    // Room for six digits and the terminating NUL. The colour {255, 128, 0} gives "FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour[0], colour[1], colour[2]);
    return text;
}

std::optional<std::array<std::uint8_t, 3>> ColourNamed(std::string_view word) {
    if (word.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = word[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Each byte takes two digits, the high one first. For "FF", i = 0 gives 15 and i = 1 gives
        // 15 * 16 + 15 = 255.
        colour[i / 2] = static_cast<std::uint8_t>(colour[i / 2] * 16 + digit);
    }
    return colour;
}

std::optional<int> MediaRowNamed(std::string_view word, const TextLookup& texts) {
    // A number is taken as a row before names are tried. A name may then be either the one
    // KeyNameOf gives or the fixed KeyCodeName that ActionText writes.
    if (const std::optional<int> row = NumberIn(word, 0, kMediaKeyCount - 1)) return row;
    for (int row = 0; row < kMediaKeyCount; ++row) {
        const KeyCode key = MediaKeyTable()[static_cast<std::size_t>(row)].keyCode;
        if (EqualsIgnoringCase(KeyNameOf(texts, key), word) ||
            EqualsIgnoringCase(KeyCodeName(key), word)) {
            return row;
        }
    }
    return std::nullopt;
}

// Walks a parsed text, remembering where it is for the error.
class Reader {
  public:
    // Keeps references to both arguments, so they must outlive the reader. The error is written
    // only on failure.
    Reader(const TextLookup& texts, ConfigurationError& error) : texts_(texts), error_(error) {}

    std::optional<Configuration> Read(const Json& document);

  private:
    // Returns false so that a check can record its error and leave in one statement. An empty path
    // stands for the document as a whole.
    bool Fail(const std::string& path, std::string reason) {
        error_ = {path, std::move(reason)};
        return false;
    }
    // The members of an object, each known; false (and the error) for a missing or unknown one.
    bool Members(const Json& object, const std::string& path,
                 std::initializer_list<std::string_view> required,
                 std::initializer_list<std::string_view> optional = {});
    bool Integer(const Json& value, const std::string& path, int low, int high, int& out);
    bool Macro(const Json& value, const std::string& path, MacroRecord& macro);
    bool Profile(const Json& value, const std::string& path, std::span<const MacroRecord> macros,
                 ConfiguredProfile& profile);
    bool Lighting(const Json& value, const std::string& path, ConfiguredLighting& lighting);

    const TextLookup& texts_;
    ConfigurationError& error_;
};

// At the top level there is no dot: an empty path and "macros" give "macros", while "macros[0]"
// and "id" give "macros[0].id".
std::string Member(const std::string& path, std::string_view name) {
    return (path.empty() ? "" : path + ".") + std::string(name);
}

std::string Element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Notes the first object that names a member twice, as the parser meets it: the parsed value
// keeps only the last of them, so the checks after parsing would never see the others.
class DuplicateMembers {
  public:
    // Follows the parser with a stack of the containers now open, so that each has a path by the
    // time a repeated name turns up in it. In {"macros": [{"id": 1, "id": 2}]} the second "id" is
    // reported at macros[0]. Only the first repetition is kept, and parsing goes on after it.
    bool Event(Json::parse_event_t event, const Json& parsed) {
        using Kind = Json::parse_event_t;
        switch (event) {
            case Kind::object_start:
            case Kind::array_start:
                // The path is worked out before the push, while the back of the stack is still the
                // parent.
                open_.push_back({event == Kind::object_start, PathOfNext(), 0, {}, {}});
                break;
            case Kind::key: {
                Container& object = open_.back();
                object.key = parsed.get<std::string>();
                if (!object.names.insert(object.key).second && !first_)
                    first_ =
                        ConfigurationError{object.path, "\"" + object.key + "\" is named twice"};
                break;
            }
            case Kind::object_end:
            case Kind::array_end:
                open_.pop_back();
                // With the container gone, the back of the stack is its parent again. If that is
                // an array, its count moves on to the next element.
                ValueDone();
                break;
            case Kind::value:
                ValueDone();
                break;
        }
        return true;  // every value is kept
    }
    const std::optional<ConfigurationError>& First() const { return first_; }

  private:
    // The elements count serves arrays, while the key and the names serve objects. The path is
    // fixed when the container opens.
    struct Container {
        bool object = false;
        std::string path;
        std::size_t elements = 0;  // of an array: the values read so far
        std::string key;           // of an object: the member being read
        std::unordered_set<std::string> names;
    };
    // The path of the value about to be read, as the reader names it.
    std::string PathOfNext() const {
        if (open_.empty()) return "";
        const Container& parent = open_.back();
        return parent.object ? Member(parent.path, parent.key)
                             : Element(parent.path, parent.elements);
    }
    void ValueDone() {
        // The stack is empty when the document itself has ended, and there is then nothing to
        // count.
        if (!open_.empty() && !open_.back().object) ++open_.back().elements;
    }

    std::vector<Container> open_;
    std::optional<ConfigurationError> first_;
};

// Once this returns true, callers may use [] on the object for each required name; on a const
// value, [] with a name that is absent is undefined. Unknown names are reported before missing
// ones, so a misspelt member is reported under the spelling found in the text.
bool Reader::Members(const Json& object, const std::string& path,
                     std::initializer_list<std::string_view> required,
                     std::initializer_list<std::string_view> optional) {
    if (!object.is_object()) return Fail(path, "must be an object {...}");
    for (const auto& item : object.items()) {
        const std::string& name = item.key();
        const auto known = [&](std::initializer_list<std::string_view> names) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        if (!known(required) && !known(optional)) return Fail(Member(path, name), "is unknown");
    }
    for (std::string_view name : required) {
        if (!object.contains(name)) return Fail(Member(path, name), "is missing");
    }
    return true;
}

bool Reader::Integer(const Json& value, const std::string& path, int low, int high, int& out) {
    const std::string range =
        "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    // A number written with a fraction or an exponent, such as 5.0, is not an integer to the
    // parser and is refused.
    if (!value.is_number_integer()) return Fail(path, range);
    const auto number = value.get<long long>();
    // An unsigned value too large for long long would turn negative in `number`:
    // 18446744073709551615 becomes -1. It is therefore tested in its own type, against a limit
    // above every range used here.
    if (value.is_number_unsigned() && value.get<unsigned long long>() > 1'000'000)
        return Fail(path, range);
    if (number < low || number > high) return Fail(path, range);
    out = static_cast<int>(number);
    return true;
}

// Checks the members, then writes name and steps out as macro text and lets ParseMacroText read
// it, so that the grammar of a step is kept in one place. Id and cycles do not pass through that
// text; they are put into the finished record at the end.
bool Reader::Macro(const Json& value, const std::string& path, MacroRecord& macro) {
    if (!Members(value, path, {"id", "name", "cycles", "steps"}, {"playMode"})) return false;
    int id = 0;
    int cycles = 0;
    if (!Integer(value["id"], Member(path, "id"), 1, kMaxMacros, id)) return false;
    if (!Integer(value["cycles"], Member(path, "cycles"), 1, 255, cycles)) return false;
    // The macro image the keyboard holds has no play mode: any other would be lost on writing.
    if (value.contains("playMode")) {
        // The member is optional but FormatConfiguration writes it, so the value 0 has to be
        // accepted.
        const Json& playMode = value["playMode"];
        if (!playMode.is_number_integer() || playMode.get<long long>() != 0) {
            return Fail(Member(path, "playMode"),
                        "the keyboard does not keep a play mode; only 0 can be written");
        }
    }
    const Json& name = value["name"];
    const auto hasLineBreak = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    // A step is one line of its own: no line break, and no "=" that would make it a setting.
    const auto isStep = [&](const Json& step) {
        return step.is_string() && !hasLineBreak(step.get<std::string>()) &&
               step.get<std::string>().find('=') == std::string::npos;
    };
    // A line break in the name would start another line of the macro text, which could then be
    // read as a setting or a step and would shift the line numbers used for errors below.
    if (!name.is_string() || hasLineBreak(name.get<std::string>()))
        return Fail(Member(path, "name"), "must be a text on one line");
    const Json& steps = value["steps"];
    if (!steps.is_array()) return Fail(Member(path, "steps"), "must be a list [...]");
    if (steps.size() > kMaxMacroActions)
        return Fail(Member(path, "steps"), "holds more than 4000 steps");
    // The macro as macro text: the name, the cycles, then one step a line.
    std::string text = "name = " + name.get<std::string>() + "\ncycles = 1\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!isStep(steps[i]))
            return Fail(Element(Member(path, "steps"), i), "must be a step on one line");
        const std::string& step = steps[i].get_ref<const std::string&>();
        // Macro text passes over a blank or comment-only line; a step of the list is never
        // dropped.
        if (TrimBlanks(std::string_view(step).substr(0, step.find('#'))).empty()) {
            return Fail(Element(Member(path, "steps"), i),
                        "holds no step; a step is 'press KEY DELAY' or 'release KEY DELAY'");
        }
        text += step + "\n";
    }
    MacroTextError error;
    std::optional<MacroRecord> parsed = ParseMacroText(text, texts_, error);
    if (!parsed) {
        const std::string where =
            error.line >= 3
                ? Element(Member(path, "steps"), static_cast<std::size_t>(error.line - 3))
                : Member(path, "name");
        return Fail(where, error.reason);
    }
    macro = *parsed;
    // Replaces whatever id and cycle count the macro text gave with the values checked above.
    macro.id = static_cast<std::uint16_t>(id);
    macro.cycleCount = static_cast<std::uint8_t>(cycles);
    return true;
}

bool Reader::Lighting(const Json& value, const std::string& path, ConfiguredLighting& lighting) {
    if (!Members(value, path,
                 {"mode", "brightness", "speed", "direction", "multicolor", "color", "reportRate",
                  "colorChoice"})) {
        return false;
    }
    // The chain stops at the first value that fails, so the error names that one. The values
    // before it have already been stored, and the caller gives up the whole result on failure.
    if (!Integer(value["mode"], Member(path, "mode"), 1, 255, lighting.mode) ||
        !Integer(value["brightness"], Member(path, "brightness"), 0, 5, lighting.brightness) ||
        !Integer(value["speed"], Member(path, "speed"), 0, 5, lighting.speed) ||
        !Integer(value["direction"], Member(path, "direction"), 0, 255, lighting.direction) ||
        !Integer(value["reportRate"], Member(path, "reportRate"), 0, 3, lighting.reportRate) ||
        !Integer(value["colorChoice"], Member(path, "colorChoice"), 0, 3, lighting.colourChoice)) {
        return false;
    }
    // Integer has only limited the range to 0..255; just its two ends are directions.
    if (lighting.direction != 0 && lighting.direction != 255)
        return Fail(Member(path, "direction"), "takes 0 or 255");
    if (!value["multicolor"].is_boolean())
        return Fail(Member(path, "multicolor"), "takes true or false");
    lighting.multicolour = value["multicolor"].get<bool>();
    const Json& colour = value["color"];
    // A value that is not a string ends up in the same error as one with wrong digits.
    const auto rgb = colour.is_string() ? ColourNamed(colour.get<std::string>()) : std::nullopt;
    if (!rgb) return Fail(Member(path, "color"), "takes six hexadecimal digits RRGGBB");
    lighting.colour = *rgb;
    return true;
}

// Reads keys, lighting and colours into one profile. `macros` must already be the complete list,
// because an action that names a macro missing from it is refused.
bool Reader::Profile(const Json& value, const std::string& path,
                     std::span<const MacroRecord> macros, ConfiguredProfile& profile) {
    if (!Members(value, path, {"keys", "lighting", "colors"})) return false;
    const std::string keysPath = Member(path, "keys");
    if (!value["keys"].is_object()) return Fail(keysPath, "must be an object {...}");
    // Indexed by record rather than by name, so two spellings of the same key, such as "G1" and
    // "g1", are caught. The parser sees these as different members and does not report them.
    std::array<bool, kRecordsPerProfile> named{};
    for (const auto& [name, action] : value["keys"].items()) {
        const std::string keyPath = Member(keysPath, name);
        const std::optional<int> index = KeyRecordNamed(name, texts_);
        if (!index) return Fail(keyPath, "is not a key");
        if (std::exchange(named[static_cast<std::size_t>(*index)], true))
            return Fail(keyPath, "names a key named before");
        if (!action.is_string()) return Fail(keyPath, "must be an action text");
        ConfiguredKey key{*index, {}, {}};
        // Passing a place for the text makes ActionNamed accept its wider set of actions. Launch
        // and text are thus recognised first and then refused below with a reason of their own,
        // not as unknown words.
        const std::optional<KeyAssignment> record =
            ActionNamed(action.get<std::string>(), texts_, macros, &key.text);
        if (!record) {
            return Fail(keyPath,
                        "'" + EscapeControls(action.get<std::string>()) + "' is not an action");
        }
        // The keyboard has no code for these: it would keep the key's default or disable it.
        if (record->type == AssignLaunch || record->type == AssignText) {
            return Fail(keyPath,
                        "the keyboard cannot launch a program or type a text; only an archive "
                        "(.fwc, tarnixctl restore) keeps such keys");
        }
        key.record = *record;
        // In a macro record this field already holds the cycle count set by ActionNamed and must
        // not be overwritten.
        if (key.record.type != AssignMacro) key.record.gKeyCode = GKeyCodeOfIndex(*index);
        // "default" is checked like any other action and counts as naming the key, but it is not
        // stored. A key set to default therefore reads the same as a key left out.
        if (key.record.type != AssignDefault) profile.keys.push_back(std::move(key));
    }
    // The parsed object hands out its members sorted by name, which puts "G10" before "G2".
    // Sorting by index gives the order of the records.
    std::sort(profile.keys.begin(), profile.keys.end(),
              [](const ConfiguredKey& a, const ConfiguredKey& b) { return a.index < b.index; });
    if (!Lighting(value["lighting"], Member(path, "lighting"), profile.lighting)) return false;
    const std::string coloursPath = Member(path, "colors");
    if (!value["colors"].is_object()) return Fail(coloursPath, "must be an object {...}");
    // As with the keys, marked by position, so different spellings of one key count as a
    // repetition.
    std::array<bool, kKeyColourPositions> painted{};
    for (const auto& [name, colour] : value["colors"].items()) {
        const std::string keyPath = Member(coloursPath, name);
        const std::optional<int> position = ColourPositionNamed(name, texts_);
        if (!position) return Fail(keyPath, "is not a key with a colour of its own");
        if (std::exchange(painted[static_cast<std::size_t>(*position)], true))
            return Fail(keyPath, "names a key named before");
        const auto rgb = colour.is_string() ? ColourNamed(colour.get<std::string>()) : std::nullopt;
        if (!rgb) return Fail(keyPath, "takes six hexadecimal digits RRGGBB");
        profile.colours.emplace_back(*position, Rgb{(*rgb)[0], (*rgb)[1], (*rgb)[2]});
    }
    std::sort(profile.colours.begin(), profile.colours.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

std::optional<Configuration> Reader::Read(const Json& document) {
    // The format and version first: a text of another kind or version is named as such.
    if (!document.is_object()) {
        Fail("", "must be an object {...}");
        return std::nullopt;
    }
    const auto format = document.find("format");
    // Uses find, since the member names have not been checked at this point and the member may be
    // absent.
    if (format == document.end() || !format->is_string() ||
        format->get<std::string>() != kConfigurationFormat) {
        Fail("format", "must be \"" + std::string(kConfigurationFormat) + "\"");
        return std::nullopt;
    }
    const auto version = document.find("version");
    if (version == document.end() || !version->is_number_integer() ||
        version->get<long long>() != kConfigurationVersion) {
        Fail("version", "must be 1: this version of the program reads only that");
        return std::nullopt;
    }
    if (!Members(document, "", {"format", "version", "profiles", "macros"})) return std::nullopt;
    Configuration configuration;
    const Json& macros = document["macros"];
    if (!macros.is_array()) {
        Fail("macros", "must be a list [...]");
        return std::nullopt;
    }
    if (macros.size() > kMaxMacros) {
        Fail("macros", "holds more than 100 macros");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < macros.size(); ++i) {
        // The reference stays valid through this pass, because the list grows only at the start of
        // the next one.
        MacroRecord& macro = configuration.macros.emplace_back();
        if (!Macro(macros[i], Element("macros", i), macro)) return std::nullopt;
        // Keys refer to macros by id, so a second macro with the same id would never be found.
        // With at most 100 macros, comparing each with all before it takes no more than 4,950
        // comparisons.
        for (std::size_t j = 0; j < i; ++j) {
            if (configuration.macros[j].id == macro.id) {
                Fail(Element("macros", i) + ".id",
                     "is the id of macros[" + std::to_string(j) + "]");
                return std::nullopt;
            }
        }
    }
    const Json& profiles = document["profiles"];
    if (!profiles.is_array() || profiles.size() != 3) {
        Fail("profiles", "must be a list of three profiles");
        return std::nullopt;
    }
    // The profiles come last, when the macro list is complete and its ids are known to differ.
    for (std::size_t p = 0; p < 3; ++p) {
        if (!Profile(profiles[p], Element("profiles", p), configuration.macros,
                     configuration.profiles[p])) {
            return std::nullopt;
        }
    }
    return configuration;
}

}  // namespace

// A word of G and a number in range is a G-key. Anything else that begins with G, such as the
// letter key itself, goes on to the key names and then to the key codes. Callers use the result as
// an array index.
std::optional<int> KeyRecordNamed(std::string_view word, const TextLookup& texts) {
    if ((word.starts_with("G") || word.starts_with("g")) &&
        NumberIn(word.substr(1), 1, kGKeyCount)) {
        // G1 gives kKeySlotCount - 1 + 1 = kKeySlotCount, the first record after the key slots.
        return kKeySlotCount - 1 + *NumberIn(word.substr(1), 1, kGKeyCount);
    }
    if (const std::optional<KeyCode> key = KeyNamed(word, texts)) return KeyIndexOf(*key);
    if (const std::optional<KeyCode> key = KeyCodeNumber(word)) return KeyIndexOf(*key);
    return std::nullopt;
}

// The reverse of KeyRecordNamed: index kKeySlotCount gives "G1", and lower indexes give the name
// of the key's code. The index is not checked.
std::string KeyRecordName(int index) {
    if (index >= kKeySlotCount) return "G" + std::to_string(index - kKeySlotCount + 1);
    return KeyCodeName(KeyCodeOfIndex(index));
}

// `text` is used only for launch and text records, since their `value` does not hold the words
// themselves.
std::string ActionText(const KeyAssignment& record, std::u16string_view text) {
    switch (record.type) {
        case AssignDefault:
            return "default";
        case AssignDisabled:
            return "disabled";
        case AssignStopMacro:
            return "stop-macro";
        case AssignKey:
            return "key:" + KeyCodeName(static_cast<KeyCode>(record.value));
        case AssignMacro:
            return "macro:" + std::to_string(record.value);
        case AssignMedia:
            // A row outside the media table is written as its plain number, so the table is not
            // read past its end.
            return "media:" + (record.value < kMediaKeyCount
                                   ? KeyCodeName(MediaKeyTable()[record.value].keyCode)
                                   : std::to_string(record.value));
        case AssignFunction:
            return "function:" + std::to_string(record.value);
        case AssignLaunch:
            return "launch:" + Utf16ToUtf8(text);
        case AssignText:
            return "text:" + Utf16ToUtf8(text);
        default:
            // ActionNamed has no such word and does not read this back.
            return "type:" + std::to_string(record.type);
    }
}

// `text` is also a switch. When it is null, "disabled", "stop-macro", launch, text and plain key
// code numbers are not accepted. When it is given, they are, and launch and text put their words
// there. Records come back without a G-key code, which the caller has to add.
std::optional<KeyAssignment> ActionNamed(std::string_view action, const TextLookup& texts,
                                         std::span<const MacroRecord> macros,
                                         std::u16string* text) {
    const std::size_t colon = action.find(':');
    const std::string_view kind = action.substr(0, colon);
    // Only the first colon divides, so "text:a:b" has the words "a:b". The test for a missing
    // colon is needed because npos + 1 is 0, and the whole action would otherwise be taken as the
    // part after the colon.
    const std::string_view what =
        colon == std::string_view::npos ? std::string_view{} : action.substr(colon + 1);
    if (action == "default") return KeyAssignment{};
    if (text != nullptr && action == "disabled") return KeyAssignment{AssignDisabled, 0, 0, 0, 0};
    if (text != nullptr && action == "stop-macro")
        return KeyAssignment{AssignStopMacro, 0, 0, 0, 0};
    if (kind == "key") {
        if (const std::optional<KeyCode> key = KeyNamed(what, texts))
            return KeyAssignment{AssignKey, 0, *key, 0, 0};
        // The configuration text also takes the codes of keys without a name.
        if (text != nullptr) {
            if (const std::optional<KeyCode> key = KeyCodeNumber(what))
                return KeyAssignment{AssignKey, 0, *key, 0, 0};
        }
    } else if (kind == "mouse") {
        // These give the same record type as "key:", so a mouse action is written back by
        // ActionText in the "key:" form.
        for (const auto& [name, key] : kMouse) {
            if (what == name) return KeyAssignment{AssignKey, 0, key, 0, 0};
        }
    } else if (kind == "media") {
        if (const auto row = MediaRowNamed(what, texts))
            return KeyAssignment{AssignMedia, 0, std::uint32_t(*row), 0, 0};
    } else if (kind == "function") {
        if (const auto number = NumberIn(what, 0, kKeyboardFunctionCount - 1)) {
            return KeyAssignment{AssignFunction, 0, std::uint32_t(*number), 0, 0};
        }
    } else if (kind == "macro") {
        const std::optional<int> id = NumberIn(what, 1, kMaxMacros);
        // The id must belong to a macro in the list; with an empty list every macro action is
        // refused.
        for (const MacroRecord& macro : macros) {
            // A key that plays a macro carries the macro's cycle count beside its id.
            if (id && macro.id == *id)
                return KeyAssignment{AssignMacro, macro.cycleCount, std::uint32_t(*id), 0, 0};
        }
    } else if (text != nullptr && (kind == "launch" || kind == "text") && !what.empty()) {
        *text = Utf8ToUtf16(what);
        // The value stays 0 here: the place of the text in an archive is known only once
        // SerializeArchive packs it.
        return KeyAssignment{kind == "launch" ? AssignLaunch : AssignText, 0, 0, 0, 0};
    }
    // Also reached when the kind was known but what followed it was not.
    return std::nullopt;
}

ConfiguredLighting ConfiguredLightingOf(const LightingRecord& record) {
    ConfiguredLighting lighting;
    lighting.mode = record[LightingOffsets::kMode];
    lighting.brightness = record[LightingOffsets::kBrightness];
    lighting.speed = record[LightingOffsets::kSpeed];
    lighting.direction = record[LightingOffsets::kDirection];
    // Any byte other than 0 counts as on.
    lighting.multicolour = record[LightingOffsets::kMulticolour] != 0;
    lighting.colour = {record[LightingOffsets::kColour], record[LightingOffsets::kColour + 1],
                       record[LightingOffsets::kColour + 2]};
    lighting.reportRate = record[LightingOffsets::kReportRate];
    lighting.colourChoice = record[LightingOffsets::kColourChoice];
    return lighting;
}

// Makes the change that takes `record` to the wanted lighting. Mode and colour are set only when
// they differ from the record, while the other values are passed on even when they are equal.
LightingChange ChangeTo(const ConfiguredLighting& lighting, const LightingRecord& record) {
    const ConfiguredLighting now = ConfiguredLightingOf(record);
    LightingChange change;
    // A mode is selected only when it changes: the one in use may be one the lighting view has
    // no controls for, which could not be selected again.
    if (lighting.mode != now.mode) change.mode = lighting.mode;
    change.brightness = lighting.brightness;
    change.speed = lighting.speed;
    change.direction = lighting.direction;
    change.reportRate = lighting.reportRate;
    change.colourChoice = lighting.colourChoice;
    if (lighting.colour != now.colour) change.colour = lighting.colour;
    change.multicolour = lighting.multicolour;
    return change;
}

std::string FormatConfiguration(const Configuration& configuration) {
    // The ordered JSON type keeps members as they are added, so the text has a fixed order:
    // format, version, profiles, macros.
    OrderedJson document = {{"format", std::string(kConfigurationFormat)},
                            {"version", kConfigurationVersion},
                            {"profiles", OrderedJson::array()},
                            {"macros", OrderedJson::array()}};
    for (const ConfiguredProfile& profile : configuration.profiles) {
        // Created as an object, so that a profile without keys is written as {} and not as null,
        // which Reader would refuse. The step list below is created as an array for the same
        // reason.
        OrderedJson keys = OrderedJson::object();
        for (const ConfiguredKey& key : profile.keys)
            keys[KeyRecordName(key.index)] = ActionText(key.record, key.text);
        const ConfiguredLighting& l = profile.lighting;
        const OrderedJson lighting = {{"mode", l.mode},
                                      {"brightness", l.brightness},
                                      {"speed", l.speed},
                                      {"direction", l.direction},
                                      {"multicolor", l.multicolour},
                                      {"color", HexOf(l.colour)},
                                      {"reportRate", l.reportRate},
                                      {"colorChoice", l.colourChoice}};
        OrderedJson colours = OrderedJson::object();
        for (const auto& [position, colour] : profile.colours)
            colours[ColourPositionName(position)] = HexOf({colour.red, colour.green, colour.blue});
        document["profiles"].push_back(
            {{"keys", keys}, {"lighting", lighting}, {"colors", colours}});
    }
    for (const MacroRecord& macro : configuration.macros) {
        OrderedJson steps = OrderedJson::array();
        // Each step as a line of macro text.
        for (const MacroAction& action : macro.Actions()) {
            // Gives a line such as "press A 20", the form that Reader::Macro passes on to
            // ParseMacroText. Any direction other than 0 is a release.
            steps.push_back((action.direction == 0 ? "press " : "release ") +
                            KeyCodeName(action.keyCode) + " " + std::to_string(action.delay));
        }
        document["macros"].push_back({{"id", macro.id},
                                      {"name", Utf16ToUtf8(macro.Name())},
                                      {"cycles", macro.cycleCount},
                                      {"playMode", macro.playMode},
                                      {"steps", steps}});
    }
    // Indents by two spaces. dump throws when a string is not valid UTF-8, so the names and texts
    // put in above must be.
    return document.dump(2) + "\n";
}

std::optional<Configuration> ParseConfiguration(std::string_view text, const TextLookup& texts,
                                                ConfigurationError& error) {
    // The cheapest test comes first, so that an oversized text is neither scanned nor parsed.
    if (text.size() > kMaxConfigurationBytes) {
        error = {"", "larger than 8 MiB: not a configuration"};
        return std::nullopt;
    }
    if (NestedTooDeeply(text)) {
        error = {"", "nested more deeply than a configuration is"};
        return std::nullopt;
    }
    Json document;
    DuplicateMembers duplicates;
    try {
        // The parser's own depth argument is not needed, as DuplicateMembers keeps a stack of its
        // own. The object is captured by reference so that its findings are still there after
        // parsing.
        document = Json::parse(text, [&duplicates](int, Json::parse_event_t event, Json& parsed) {
            return duplicates.Event(event, parsed);
        });
    } catch (const Json::parse_error& failure) {
        error = {"", "not valid JSON at byte " + std::to_string(failure.byte)};
        return std::nullopt;
    } catch (const Json::exception&) {
        // The parser's other refusal: a number too large for any type it has.
        error = {"", "holds a number too large to be read"};
        return std::nullopt;
    }
    // Tested before the reader starts, so a repeated name is reported ahead of any other fault in
    // the values.
    if (duplicates.First()) {
        error = *duplicates.First();
        return std::nullopt;
    }
    // The reader lives only for this call, which is all its two references need. On success
    // `error` is left as the caller passed it.
    return Reader(texts, error).Read(document);
}

}  // namespace tarnix
