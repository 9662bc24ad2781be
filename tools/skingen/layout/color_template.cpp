/*
 * Builds the text of a colour template: a header, a list of layout names, then one section per
 * layout with a colour for every key position. SpotsByPosition turns the keyboard's geometry into
 * relative places, and each layout's function turns a place into a colour. ColorTemplateText joins
 * the two and numbers names and sections alike, so entry 3 in the list is section Mode3.
 */
#include "layout/color_template.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace tarnix::skingen {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Where a key sits on the keyboard, 0-1 from left to right and from top to bottom.
struct Spot {
    // The coordinates refer to the cap's centre. The pointer leads into the keyboard's own cap
    // list, so a spot is valid only as long as that list.
    double x = 0;
    double y = 0;
    const KeyCap* cap = nullptr;
};

// Base and paint are written at the end of the section; the function alone decides the keys'
// colours, and may return the base.
struct ColorLayout {
    const char* name;
    Rgb base;
    Rgb paint;
    std::function<Rgb(const Spot&)> color;
};

// Clamping t keeps the result between the two colours. From 20 to 110 at t = 0.5 gives 65.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// Three stops: a at 0, b at 0.5, c at 1.
Rgb Ramp(Rgb a, Rgb b, Rgb c, double t) {
    // Each half is stretched to the full range: t = 0.25 is halfway from a to b. At 0.5 both
    // halves give b, so there is no step.
    return t < 0.5 ? Mix(a, b, t * 2) : Mix(b, c, (t - 0.5) * 2);
}

Rgb Hue(double hue) {
    // Splits the colour circle into six sectors; hue must not be negative. For 0.25, h is 1.5, f
    // is 0.5, up is 128 and down 127, giving {127, 255, 0}. The Rainbow layout stops at 0.85 so
    // that the right edge does not come round to red again.
    const double h = std::fmod(hue, 1.0) * 6;
    const double f = h - std::floor(h);
    const int up = static_cast<int>(std::lround(255 * f));
    const int down = 255 - up;
    switch (static_cast<int>(h)) {
        case 0:
            return {255, up, 0};
        case 1:
            return {down, 255, 0};
        case 2:
            return {0, 255, up};
        case 3:
            return {0, down, 255};
        case 4:
            return {up, 0, 255};
        default:
            return {255, 0, down};
    }
}

bool IsOneOf(const Spot& spot, std::initializer_list<int> positions) {
    return std::find(positions.begin(), positions.end(), spot.cap->keyPosition) != positions.end();
}

// Key positions used for accents: W, A, S, D, the four arrows, Esc, the function keys.
constexpr std::initializer_list<int> kMovement = {44, 64, 65, 66, 99, 119, 120, 121};
bool IsFunctionRow(const Spot& spot) {
    // The height alone would also match a G-key near the top, hence the test of the kind.
    return spot.y < 0.2 && spot.cap->kind == CapKind::Key;
}

// The order here sets the layout numbers in the file, so moving an entry renumbers it. There must
// be at least kTemplateLayoutCount entries, because the caller indexes without a check.
std::vector<ColorLayout> Layouts() {
    const Rgb base{0, 150, 255};
    return {
        {"Ember",
         {255, 90, 0},
         {255, 200, 0},
         [](const Spot& s) {
             return Ramp({255, 20, 0}, {255, 110, 0}, {255, 210, 40}, s.x);
         }},
        {"Ocean",
         {0, 90, 255},
         {0, 255, 200},
         [](const Spot& s) {
             return Ramp({10, 30, 255}, {0, 140, 255}, {0, 255, 210}, s.x);
         }},
        {"Aurora",
         {40, 255, 140},
         {170, 60, 255},
         [](const Spot& s) {
             return Ramp({20, 255, 120}, {0, 200, 255}, {170, 60, 255}, (s.x + s.y) / 2);
         }},
        {"WASD focus",
         base,
         {255, 100, 0},
         [base](const Spot& s) {
             if (IsOneOf(s, kMovement)) return Rgb{255, 100, 0};
             if (s.cap->keyPosition == 0) return Rgb{255, 0, 0};
             return base;
         }},
        {"Sunset",
         {255, 60, 120},
         {255, 170, 0},
         [](const Spot& s) {
             return Ramp({255, 190, 0}, {255, 70, 60}, {150, 0, 200}, s.y);
         }},
        {"Synthwave",
         {255, 0, 170},
         {0, 230, 255},
         [](const Spot& s) {
             if (IsFunctionRow(s) || s.cap->kind == CapKind::GKey) return Rgb{0, 230, 255};
             return Mix({255, 0, 170}, {120, 0, 255}, s.x);
         }},
        {"Forest",
         {30, 200, 60},
         {200, 255, 0},
         [](const Spot& s) {
             return Ramp({0, 120, 30}, {40, 220, 60}, {190, 255, 40}, s.y);
         }},
        {"Ice",
         {170, 230, 255},
         {255, 255, 255},
         [](const Spot& s) {
             return Mix({255, 255, 255}, {60, 170, 255}, s.x);
         }},
        {"Rainbow", {255, 0, 0}, {255, 255, 255}, [](const Spot& s) { return Hue(s.x * 0.85); }},
        {"Stealth",
         {70, 70, 80},
         {255, 30, 30},
         [](const Spot& s) {
             return IsOneOf(s, {0}) || IsOneOf(s, kMovement) ? Rgb{255, 30, 30} : Rgb{70, 70, 80};
         }},
    };
}

std::string Color(Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// One spot per key position (the G-keys share one), ordered by position.
std::map<int, Spot> SpotsByPosition(const KeyboardGeometry& keyboard) {
    std::map<int, Spot> spots;
    const Rect frame = keyboard.frame;
    for (const KeyCap& cap : keyboard.caps) {
        // Dividing by 2.0 keeps the sum in floating point. A cap at 110, 40 wide, in a frame at
        // 10, 400 wide, gives (110 + 20 - 10) / 400 = 0.3. The frame must not have zero width or
        // height.
        const double x = (cap.rect.left + cap.rect.width / 2.0 - frame.left) / frame.width;
        const double y = (cap.rect.top + cap.rect.height / 2.0 - frame.top) / frame.height;
        // emplace ignores a position that is already present, so the first cap of a shared
        // position supplies the place.
        spots.emplace(cap.keyPosition, Spot{x, y, &cap});
    }
    return spots;
}

void AppendLayout(std::string& text, int number, const ColorLayout& layout,
                  const std::map<int, Spot>& spots) {
    text += "[Mode" + std::to_string(number) + "]\r\n";
    for (const auto& [position, spot] : spots) {
        const Rgb color = layout.color(spot);
        // A key in the base colour follows it, so changing the base colour repaints it.
        const int follow = color == layout.base ? 1 : 0;
        text +=
            std::to_string(position) + "=" + Color(color) + "," + std::to_string(follow) + "\r\n";
    }
    text +=
        "tool=0\r\njcolor=" + Color(layout.base) + "\r\ncolor=" + Color(layout.paint) + "\r\n\r\n";
}

}  // namespace

std::string ColorTemplateText(const KeyboardGeometry& keyboard) {
    const std::vector<ColorLayout> layouts = Layouts();
    const std::map<int, Spot> spots = SpotsByPosition(keyboard);
    std::string text = "[PRESENTMODE]\r\nmode=0\r\n\r\n[MODENAME]\r\n";
    for (int i = 0; i < kTemplateLayoutCount; ++i) {
        text += std::to_string(i) + "=" + layouts[static_cast<std::size_t>(i)].name + "\r\n";
    }
    text += "\r\n";
    for (int i = 0; i < kTemplateLayoutCount; ++i) {
        AppendLayout(text, i, layouts[static_cast<std::size_t>(i)], spots);
    }
    return text;
}

}  // namespace tarnix::skingen
