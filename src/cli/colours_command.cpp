/*
 * Shows or paints the colours of single keys in one profile. All words are parsed before the
 * keyboard is connected, so a wrong word ends the command early. Without KEY=RRGGBB pairs the
 * colour table is loaded and printed; with pairs a batch is built, either from a chosen layout or
 * from the colours the keyboard holds, and sent in one place at the end. Profiles and layouts
 * count from 1 in the words and the output, and from 0 in between.
 */
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "lighting/key_colour_table.h"
#include "lighting/lighting_change.h"
#include "lighting/lighting_record.h"
#include "model/key_words.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage =
    "usage: tarnixctl colours [--profile 1-3] [--layout 1-10] [KEY=RRGGBB ...] [--json]\n";

struct ColoursOptions {
    // As typed, 1 to 3; empty means the profile the keyboard reports as active.
    std::optional<int> profile;
    std::optional<int> layout;  // 1-10
    bool json = false;
    // Kept in the order typed, with a key named twice kept twice.
    std::vector<NamedColour> paints;
};

std::optional<std::string> Parse(Arguments arguments, const TextLookup& texts,
                                 ColoursOptions& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (word == "--json") {
            options.json = true;
        } else if (word == "--profile") {
            // The index is tested before it moves on, so an option that ends the line is an error
            // and not a read past the span. NumberIn's empty result lands in the option and fails
            // the test, so "--profile 4" gets the message too.
            if (i + 1 >= arguments.size() || !(options.profile = NumberIn(arguments[++i], 1, 3)))
                return "--profile takes 1, 2 or 3";
        } else if (word == "--layout") {
            if (i + 1 >= arguments.size() || !(options.layout = NumberIn(arguments[++i], 1, 10)))
                return "--layout takes 1 to 10";
        } else if (const std::size_t equals = word.find('=');
                   equals != std::string_view::npos && !word.starts_with("-")) {
            // The word splits at its first '=': "A=FF0000" gives the name "A" and the digits
            // "FF0000". A word that begins with '-' does not come here, so "--layout=3" ends as
            // unexpected.
            const std::optional<int> position = ColourPositionNamed(word.substr(0, equals), texts);
            if (!position) {
                return "'" + std::string(word.substr(0, equals)) +
                       "' is not a key with a colour of its own";
            }
            const std::optional<std::array<std::uint8_t, 3>> colour =
                ColourOf(word.substr(equals + 1));
            if (!colour) {
                return "'" + std::string(word.substr(equals + 1)) +
                       "' is not a colour: use six hexadecimal digits RRGGBB";
            }
            options.paints.emplace_back(*position, Rgb{(*colour)[0], (*colour)[1], (*colour)[2]});
        } else {
            return "unexpected '" + std::string(word) + "'";
        }
    }
    return std::nullopt;
}

std::string HexOf(Rgb colour) {
    // Six digits and the closing null take seven of these bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

// Needs a table that is already loaded, as the heading and the layout name follow table.Layout().
// `profile` counts from 0.
void Print(const KeyColourTable& table, const ProfileSettingsFiles& files, int profile, bool json) {
    const std::string name = files.ReadLayoutName(profile, table.Layout());
    if (json) {
        nlohmann::json colours = nlohmann::json::object();
        for (int position : NamedColourPositions())
            colours[ColourPositionName(position)] = HexOf(table.At(profile, position));
        const nlohmann::json document = {{"profile", profile + 1},
                                         {"layout", table.Layout() + 1},
                                         {"layoutName", name},
                                         {"colors", colours}};
        std::printf("%s\n", document.dump(2).c_str());
        return;
    }
    // This form may go to a terminal, so control characters in the layout name are escaped; in the
    // JSON form the library does the quoting.
    std::printf("Profile %d, layout %d (%s):\n", profile + 1, table.Layout() + 1,
                EscapeControls(name).c_str());
    for (int position : NamedColourPositions()) {
        std::printf("  %-14s %s\n", ColourPositionName(position).c_str(),
                    HexOf(table.At(profile, position)).c_str());
    }
}

// A status that cannot be read counts as "not offered", so painting stops there.
bool OffersPerKeyColours(DeviceLink& link) {
    StatusBlock status{};
    if (link.DevReadStatus(status) != kDevOk) return false;
    const std::vector<int> modes = OfferedModes(status);
    return std::find(modes.begin(), modes.end(), kPerKeyColourMode) != modes.end();
}

}  // namespace

int ColoursCommand(CliEnvironment& environment, Arguments arguments) {
    ColoursOptions options;
    if (const std::optional<std::string> error = Parse(arguments, environment.language, options))
        return UsageError(*error, kUsage);
    // True only when there are colours to paint, the one case that sends anything to the keyboard.
    // A nonzero result is the exit code.
    if (const int failed = environment.Connect(!options.paints.empty())) return failed;
    DeviceLink& link = environment.link;
    const int profile = options.profile ? *options.profile - 1 : link.DevGetActiveProfile();
    if (profile < 0) {
        std::fprintf(stderr, "tarnixctl: the keyboard did not report its active profile\n");
        return kExitFailed;
    }
    KeyColourTable table(environment.files);
    if (options.paints.empty()) {
        // Looking at a layout goes through LoadLayout; ChooseLayout is kept for painting.
        // "--layout 3" loads index 2.
        if (options.layout)
            table.LoadLayout(profile, *options.layout - 1, true);
        else
            table.Load(profile, true);
        Print(table, environment.files, profile, options.json);
        return kExitOk;
    }
    // Asked before the data folder or a layout is touched, so a refusal leaves the files as they
    // were.
    if (!OffersPerKeyColours(link)) {
        std::fprintf(stderr, "tarnixctl: the keyboard has no per-key colours\n");
        return kExitFailed;
    }
    const int keyCount = static_cast<int>(link.State().keyCount);
    KeyColourBatch batch;
    if (options.layout) {
        // A layout given becomes the one in use, and the keyboard takes all of it, as when it is
        // chosen in the lighting view.
        environment.files.EnsureDataFolder();
        // The layout is chosen first, so that the colours below land in it and Send then takes the
        // finished table.
        table.ChooseLayout(profile, *options.layout - 1);
        for (const auto& [position, colour] : options.paints)
            static_cast<void>(table.SetPositionColour(profile, position, colour));
        batch = table.Send(profile, keyCount);
    } else {
        // Otherwise the keys not named keep what the keyboard shows, whatever the layout file
        // holds: the layout in use becomes the keyboard's colours with the named ones over them.
        const std::optional<KeyColourBytes> held = ReadKeyColours(link, profile, keyCount);
        // Without the held colours there is nothing to lay the named ones over, so the command
        // stops before any layout is painted.
        if (!held) {
            std::fprintf(stderr,
                         "tarnixctl: cannot read the key colours of profile %d from the keyboard; "
                         "nothing was changed\n",
                         profile + 1);
            return kExitFailed;
        }
        environment.files.EnsureDataFolder();
        batch = table.PaintOverKeyboard(profile, *held, options.paints, keyCount);
    }
    // Both branches above only build the batch; the keyboard receives it here.
    if (!SendKeyColours(link, batch)) {
        std::fprintf(stderr, "tarnixctl: the keyboard did not take the key colours\n");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace tarnix
