// The per-user data folder and the small INI files kept in it: one profile settings file per
// keyboard profile (the per-key colour layouts and painting tools), made from a template that
// ships with the skin, and the user settings file. Every operation opens its file by name and
// caches nothing; a value that cannot be read gives its default, a write that fails leaves the
// file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

// A colour with red in the low byte, green in the next and blue in the third.
using ColourRef = std::uint32_t;

inline constexpr ColourRef MakeColour(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

struct KeyColour {
    ColourRef colour = MakeColour(255, 0, 0);
    bool follow = true;  // the key takes the layout's base colour
    bool operator==(const KeyColour&) const = default;
};

struct LayoutTools {
    int tool = 0;         // 0 paints with the paint colour, 1 with the base colour
    ColourRef base = 0;   // "jcolor"
    ColourRef paint = 0;  // "color"
    bool operator==(const LayoutTools&) const = default;
};

class ProfileSettingsFiles {
  public:
    // `dataFolder` is the user's data folder; `templatePrefix` the program's
    // "Skins/UserDengColor_" (the template is number 3).
    ProfileSettingsFiles(std::string dataFolder, std::string templatePrefix);

    const std::string& DataFolder() const { return dataFolder_; }

    // Creates the data folder and seeds the three profile files from the template the first
    // time; an existing folder is left as it is.
    void EnsureDataFolder() const;
    std::string ProfileSettingsPath(int profile) const;
    // Replaces the profile's file by a copy of the template (an empty file without one).
    void ResetProfileSettings(int profile) const;

    int ReadPresentMode(int profile) const;
    void WritePresentMode(int profile, int layout) const;
    std::string ReadLayoutName(int profile, int layout) const;
    void WriteLayoutName(int profile, int layout, std::string_view name) const;
    KeyColour ReadKeyColor(int profile, int layout, int position) const;
    // The colours of `positions`, in their order, from one read of the file.
    std::vector<KeyColour> ReadKeyColors(int profile, int layout,
                                         std::span<const int> positions) const;
    void WriteKeyColor(int profile, int layout, int position, KeyColour colour) const;
    LayoutTools ReadLayoutTools(int profile, int layout) const;
    void WriteLayoutTools(int profile, int layout, const LayoutTools& tools) const;

    // "KEYCOLOR"/"DengCheck" of the user settings file "wskb.ini".
    bool ReadLightingView() const;
    void WriteLightingView(bool on) const;

  private:
    std::string TemplatePath() const;
    void CopyTemplateTo(const std::string& target) const;

    std::string dataFolder_;
    std::string templatePrefix_;
};

// Parses up to `count` comma-separated decimal numbers; missing ones are 0.
void ParseNumberList(std::string_view text, int* numbers, int count);

// A colour value "red,green,blue": red + 256 x green + 65536 x blue, each number taken as it
// stands (a number beyond 0..255 spills into the next byte; the sum wraps at 32 bits).
ColourRef ParseColour(std::string_view text);

// A key's colour value "red,green,blue,follow"; follow is any number other than 0.
KeyColour ParseKeyColour(std::string_view text);

}  // namespace tarnix
