// The fixed tables the lighting preview draws from: the colour wheel, the level curves that
// dim a colour, the key grid of the keyboard picture, the rings around the O key and the snake
// order that runs through every key button row by row.
#pragma once

#include <array>
#include <cstdint>

namespace tarnix {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Each component times level / 255, rounded down.
constexpr Rgb Dimmed(Rgb colour, int level) {
    const auto dim = [level](std::uint8_t component) {
        return static_cast<std::uint8_t>(component * level / 255);
    };
    return {dim(colour.red), dim(colour.green), dim(colour.blue)};
}

inline constexpr int kWheelSize = 192;
inline constexpr int kWaveSize = 96;
inline constexpr int kPulseSize = 128;
inline constexpr int kBreathingSize = 128;
inline constexpr int kGridColumns = 23;
inline constexpr int kGridRows = 6;
inline constexpr int kNoGridKey = 255;
inline constexpr int kRingGroups = 12;
inline constexpr int kRingGroupSize = 12;
inline constexpr int kSnakeLength = 106;

// Six segments of 32 colours running red, yellow, green, cyan, blue, magenta and back.
const std::array<Rgb, kWheelSize>& ColourWheel();
// Index 0-255: the wheel repeated, for random colour indices up to 254.
inline Rgb ExtendedWheel(int index) {
    return ColourWheel()[static_cast<std::size_t>(index % kWheelSize)];
}

// Levels 0-255 for a wave that rises and falls (never below 22), a short pulse (with one
// entry more that reads 0, since the pulse index may land exactly on 128) and a slow breath.
const std::array<std::uint8_t, kWaveSize>& WaveCurve();
const std::array<std::uint8_t, kPulseSize + 1>& PulseCurve();
const std::array<std::uint8_t, kBreathingSize>& BreathingCurve();

// Key button control ids by column (left to right) and row (top to bottom); kNoGridKey where there
// is no key. Wide keys fill two cells.
using KeyGrid = std::array<std::array<std::uint16_t, kGridRows>, kGridColumns>;
const KeyGrid& PreviewKeyGrid();

// Group 0 is the O key; each further group is the next ring of keys around it. kNoGridKey pads.
using RingGroups = std::array<std::array<std::uint16_t, kRingGroupSize>, kRingGroups>;
const RingGroups& PreviewRingGroups();

// All key buttons but the right Windows key, with Fn, in a line that snakes over the rows.
const std::array<std::uint16_t, kSnakeLength>& PreviewSnakeOrder();

}  // namespace tarnix
