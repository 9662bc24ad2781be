/*
 * Stores the per-key colour layouts, layout names and painting tools of each keyboard profile as
 * text values in INI files. A call builds its path from the profile number, opens the file anew
 * and converts between numbers and text, so no state is shared beyond the two path strings set at
 * construction. In a profile file, the layout number picks a "Mode" section and the key position
 * is the key within it. EnsureDataFolder has to run before the first write on a new account, since
 * it makes the folder and seeds the files.
 */
#include "lighting/profile_settings.h"

#include <cstdlib>
#include <string>

#include "platform/file_io.h"
#include "platform/ini_file.h"

namespace tarnix {
namespace {

constexpr std::size_t kMaxTemplateBytes = 1024 * 1024;

std::string Number(int value) {
    return std::to_string(value);
}

// Layout 2 has its colours and tools in section "Mode2".
std::string ModeSection(int layout) {
    return "Mode" + Number(layout);
}

// The reverse of ParseColour for colours of 24 bits: 0x0000FF gives "255,0,0". The shift binds
// tighter than the mask, so each part is one byte, and bits above the third byte are dropped.
std::string ColourText(ColourRef colour) {
    return Number(colour & 0xFF) + "," + Number(colour >> 8 & 0xFF) + "," +
           Number(colour >> 16 & 0xFF);
}

// Each number is taken as it stands: red + 256 x green + 65536 x blue, summed as a 32-bit
// colour reference, so numbers a file may hold far beyond a byte wrap instead of overflowing.
ColourRef ColourOf(const int* rgb) {
    // The casts come before the sums so that the arithmetic is unsigned. "300,0,0" gives 300,
    // which is red 44 and green 1.
    return static_cast<ColourRef>(rgb[0]) + 256u * static_cast<ColourRef>(rgb[1]) +
           65536u * static_cast<ColourRef>(rgb[2]);
}

// "%s%d%s": a prefix, a number and ".userd".
std::string NumberedSettingsFile(const std::string& prefix, int number) {
    return prefix + std::to_string(number) + ".userd";
}

// Text with every line end as CR LF; CR LF itself stays as it is.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character before is looked up in the input, not in the output, so "a\n\nb" gets a CR
        // before both line feeds while an existing CR LF gets none. A CR on its own is passed
        // through.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// These files are written without telling the caller: a write that fails leaves the file as it
// was, and the next read gives the value it holds.
void WriteValue(const CIniFile& file, std::string_view section, std::string_view key,
                std::string_view value) {
    static_cast<void>(file.WriteString(section, key, value));
}

}  // namespace

// `numbers` must have room for `count` values. All are set to 0 first, so the loop can stop at the
// end of the text and leave the rest at 0.
void ParseNumberList(std::string_view text, int* numbers, int count) {
    for (int i = 0; i < count; ++i)
        numbers[i] = 0;
    std::size_t at = 0;
    for (int i = 0; i < count && at <= text.size(); ++i) {
        const std::size_t comma = text.find(',', at);
        // strtol needs a terminated string, hence the copy of the part. It skips leading blanks,
        // stops at the first character that is no digit and gives 0 for a part without a number:
        // "12,,7" read for four numbers gives 12, 0, 7, 0.
        const std::string part(
            text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        numbers[i] = static_cast<int>(std::strtol(part.c_str(), nullptr, 10));
        if (comma == std::string_view::npos) break;
        // After a trailing comma this equals the text's length, which substr still accepts; the
        // last part is then empty and counts as 0.
        at = comma + 1;
    }
}

ColourRef ParseColour(std::string_view text) {
    int rgb[3];
    ParseNumberList(text, rgb, 3);
    return ColourOf(rgb);
}

// A value with only three numbers has follow off, because the missing fourth is 0. That differs
// from a default KeyColour, where follow is on.
KeyColour ParseKeyColour(std::string_view text) {
    int numbers[4];
    ParseNumberList(text, numbers, 4);
    return {ColourOf(numbers), numbers[3] != 0};
}

ProfileSettingsFiles::ProfileSettingsFiles(std::string dataFolder, std::string templatePrefix)
    : dataFolder_(std::move(dataFolder)), templatePrefix_(std::move(templatePrefix)) {}

std::string ProfileSettingsFiles::ProfileSettingsPath(int profile) const {
    return NumberedSettingsFile(dataFolder_ + "/UserDengColor_", profile);
}

// All three profiles are seeded from this one template.
std::string ProfileSettingsFiles::TemplatePath() const {
    return NumberedSettingsFile(templatePrefix_, 3);
}

void ProfileSettingsFiles::CopyTemplateTo(const std::string& target) const {
    // A template that cannot be read in full still leads to a write: the target is then replaced
    // by an empty file, and its old values are gone.
    const FileRead source = ReadFileBounded(TemplatePath(), kMaxTemplateBytes);
    // A copy that fails leaves the file as it was; reads then give their defaults.
    static_cast<void>(WriteFileAtomically(
        target, source.status == FileRead::Status::Ok ? WithCrLf(source.bytes) : std::string()));
}

void ProfileSettingsFiles::EnsureDataFolder() const {
    // The folder itself is the sign that seeding was done. A profile file missing from an existing
    // folder is not made again here; its reads give the defaults.
    if (PathExists(dataFolder_)) return;
    if (!MakeFolders(dataFolder_)) return;
    for (int profile = 0; profile < 3; ++profile)
        CopyTemplateTo(ProfileSettingsPath(profile));
}

void ProfileSettingsFiles::ResetProfileSettings(int profile) const {
    CopyTemplateTo(ProfileSettingsPath(profile));
}

// Text that does not start with a number counts as layout 0, the same as a missing value.
int ProfileSettingsFiles::ReadPresentMode(int profile) const {
    return std::atoi(
        CIniFile(ProfileSettingsPath(profile)).ReadString("PRESENTMODE", "mode", "0").c_str());
}

void ProfileSettingsFiles::WritePresentMode(int profile, int layout) const {
    WriteValue(CIniFile(ProfileSettingsPath(profile)), "PRESENTMODE", "mode", Number(layout));
}

// A layout without a stored name gives the text "0", which the caller cannot tell from a layout
// really named "0".
std::string ProfileSettingsFiles::ReadLayoutName(int profile, int layout) const {
    return CIniFile(ProfileSettingsPath(profile)).ReadString("MODENAME", Number(layout), "0");
}

void ProfileSettingsFiles::WriteLayoutName(int profile, int layout, std::string_view name) const {
    WriteValue(CIniFile(ProfileSettingsPath(profile)), "MODENAME", Number(layout), name);
}

// The position is passed on as a span of one, so exactly one colour comes back and front() has an
// element to return.
KeyColour ProfileSettingsFiles::ReadKeyColor(int profile, int layout, int position) const {
    return ReadKeyColors(profile, layout, std::span(&position, 1)).front();
}

std::vector<KeyColour> ProfileSettingsFiles::ReadKeyColors(int profile, int layout,
                                                           std::span<const int> positions) const {
    // The file is read once and all positions are looked up in that copy, so the colours belong
    // together and a whole layout costs one read. A position without a value is red and follows
    // the base colour.
    const IniValues file = CIniFile(ProfileSettingsPath(profile)).ReadValues();
    const std::string section = ModeSection(layout);
    std::vector<KeyColour> colours;
    colours.reserve(positions.size());
    for (const int position : positions)
        colours.push_back(ParseKeyColour(file.ReadString(section, Number(position), "255,0,0,1")));
    return colours;
}

void ProfileSettingsFiles::WriteKeyColor(int profile, int layout, int position,
                                         KeyColour colour) const {
    // The fourth number is the follow flag that ParseKeyColour reads back: red that follows the
    // base colour is stored as "255,0,0,1".
    WriteValue(CIniFile(ProfileSettingsPath(profile)), ModeSection(layout), Number(position),
               ColourText(colour.colour) + (colour.follow ? ",1" : ",0"));
}

LayoutTools ProfileSettingsFiles::ReadLayoutTools(int profile, int layout) const {
    const IniValues file = CIniFile(ProfileSettingsPath(profile)).ReadValues();
    const std::string section = ModeSection(layout);
    LayoutTools tools;
    tools.tool = std::atoi(file.ReadString(section, "tool", "0").c_str());
    // The key names are easy to mix up: "jcolor" holds the base colour and "color" the paint
    // colour, here and in WriteLayoutTools.
    tools.base = ParseColour(file.ReadString(section, "jcolor", "0,0,0"));
    tools.paint = ParseColour(file.ReadString(section, "color", "0,0,0"));
    return tools;
}

void ProfileSettingsFiles::WriteLayoutTools(int profile, int layout,
                                            const LayoutTools& tools) const {
    // The three values go out as separate writes, and a failed one does not stop the next, so the
    // file can end up with new and old values side by side.
    const CIniFile file(ProfileSettingsPath(profile));
    const std::string section = ModeSection(layout);
    WriteValue(file, section, "tool", Number(tools.tool));
    WriteValue(file, section, "jcolor", ColourText(tools.base));
    WriteValue(file, section, "color", ColourText(tools.paint));
}

// Only the exact text "1" means on; a missing value or any other text means off.
bool ProfileSettingsFiles::ReadLightingView() const {
    return CIniFile(dataFolder_ + "/wskb.ini").ReadString("KEYCOLOR", "DengCheck", "0") == "1";
}

void ProfileSettingsFiles::WriteLightingView(bool on) const {
    WriteValue(CIniFile(dataFolder_ + "/wskb.ini"), "KEYCOLOR", "DengCheck", on ? "1" : "0");
}

}  // namespace tarnix
