/*
 * Computes the preview frames one step at a time, with no clock or window of its own. Restart
 * clears the state and draws the sparkle order from the seed; each Step then picks one mode's
 * painter, which moves its counters and writes outlines into the shared frame. The wave, cycle and
 * row modes derive colours from phase_, while the sparkle and ripple modes set key levels through
 * Light and let FadeSnake dim and paint them. Keys are addressed by frame slot, looked up from
 * control ids once.
 */
#include "lighting/lighting_preview.h"

#include <algorithm>

#include "lighting/lighting_record.h"

namespace tarnix {
namespace {

// Fn takes the slot after the last table row, so the frame arrays need kKeyButtonCount + 1
// entries.
constexpr int kFnSlot = kKeyButtonCount;
// Marks a grid or ring cell whose id belongs to no key. Paint and Light skip it, so the painters
// can loop over whole columns.
constexpr int kNoSlot = -1;

// The tables by frame slot instead of control id, worked out once.
struct Slots {
    std::array<std::array<int, kGridRows>, kGridColumns> grid{};
    std::array<std::array<int, kRingGroupSize>, kRingGroups> rings{};
    std::array<int, kSnakeLength> snake{};
    std::array<int, kPreviewKeyCount> controlIds{};
};

int SlotOf(int controlId) {
    if (controlId == kFnControlId) return kFnSlot;
    return KeyButtonRowOf(controlId).value_or(kNoSlot);
}

Slots BuildSlots() {
    Slots slots;
    for (int c = 0; c < kGridColumns; ++c) {
        for (int r = 0; r < kGridRows; ++r)
            slots.grid[c][r] = SlotOf(PreviewKeyGrid()[c][r]);
    }
    for (int g = 0; g < kRingGroups; ++g) {
        for (int k = 0; k < kRingGroupSize; ++k)
            slots.rings[g][k] = SlotOf(PreviewRingGroups()[g][k]);
    }
    // FadeSnake and PerKeyRainbow index their arrays with these slots unchecked, so every id in
    // the snake order must belong to a key.
    for (int k = 0; k < kSnakeLength; ++k)
        slots.snake[k] = SlotOf(PreviewSnakeOrder()[k]);
    for (int slot = 0; slot < kKeyButtonCount; ++slot)
        slots.controlIds[slot] = KeyButtonTable()[slot].controlId;
    slots.controlIds[kFnSlot] = kFnControlId;
    return slots;
}

const Slots& Lookup() {
    static const Slots slots = BuildSlots();
    return slots;
}

// Ripples start from the middle of the grid; the scripted ripple from the O key.
constexpr int kMiddleColumn = 11;
constexpr int kMiddleRow = 2;
constexpr int kOColumn = 10;
constexpr int kORow = 2;
constexpr int kScriptEndId = 1118;  // keypad Enter, the key farthest from O
constexpr int kScriptColumns = 20;
constexpr int kScriptPairs = 31;
// One bit for each row, bit 0 being row 0. A column's mask is held in one byte, so the grid can
// have at most eight rows.
constexpr std::uint8_t kRowMask = (1u << kGridRows) - 1;

// Indices into front_, as many as kPlanes. Inside the members of LightingPreview the name Plane
// means the class's array type, which hides this enum, but its enumerators can still be used.
enum Plane { kLeft, kRight, kUp, kDown };

// Level lost per step at level 128 or more / 64-127 / 32-63 / 17-31 / 1-16.
constexpr std::array<int, 5> kSparkleDecay = {20, 16, 10, 5, 1};
constexpr std::array<int, 5> kRipple13Decay = {80, 50, 20, 5, 1};
constexpr std::array<int, 5> kRipple14Decay = {30, 20, 10, 5, 1};
constexpr std::array<int, 5> kRipple15Decay = {20, 16, 10, 5, 1};

// Every band starts at or above the amount it loses, so no result is negative and the cast back to
// a byte is exact. With kRipple13Decay a level runs 255, 175, 95, 45, 25, 20, 15 and then down by
// 1 to 0. New tables must keep this property.
int Decayed(int level, const std::array<int, 5>& decay) {
    if (level >= 128) return level - decay[0];
    if (level >= 64) return level - decay[1];
    if (level >= 32) return level - decay[2];
    if (level >= 17) return level - decay[3];
    if (level >= 1) return level - decay[4];
    return 0;
}

// Adds the rows directly above and below: 00100 becomes 01110. The mask drops a bit pushed past
// the last row, and the right shift loses one pushed past row 0.
std::uint8_t Spread(std::uint8_t rows) {
    return static_cast<std::uint8_t>((rows | rows << 1 | rows >> 1) & kRowMask);
}

}  // namespace

bool IsPreviewMode(int mode) {
    return (mode >= 1 && mode <= 18) || mode == kPerKeyColourMode;
}

// Has to agree with Step: 7, 8, 9 and 17 fall to its default case, 6 repaints the same picture,
// and 20 has no outlines.
bool PreviewModeAnimates(int mode) {
    return (mode >= 1 && mode <= 5) || (mode >= 10 && mode <= 16) || mode == 18;
}

// Restart fills in the control ids and the sparkle order, so a new object can be stepped at once
// with the default settings.
LightingPreview::LightingPreview() {
    Restart(settings_, 0);
}

void LightingPreview::Restart(const PreviewSettings& settings, std::uint32_t seed) {
    settings_ = settings;
    // Must be set before the shuffle below, which takes its draws from it.
    random_ = seed;
    for (int slot = 0; slot < kPreviewKeyCount; ++slot)
        frame_.keys[slot] = {Lookup().controlIds[slot], std::nullopt};
    frame_.look = PreviewLook::kOutlines;
    phase_ = 0;
    rainbowLaidOut_ = false;
    levels_.fill(0);
    colourIndices_.fill(0);
    front_ = {};
    if (settings.mode == 13 || settings.mode == 16) PlaceRipple(kMiddleColumn, kMiddleRow);
    // The sparkles visit every key in a shuffled order drawn from the seed.
    for (int k = 0; k < kSnakeLength; ++k)
        sparkleOrder_[k] = static_cast<std::uint8_t>(k);
    // Swaps each place, from the last down, with a drawn place at or before it. The order
    // therefore stays a permutation and each key comes up once per pass.
    for (int k = kSnakeLength - 1; k > 0; --k) {
        const int other = static_cast<int>(Random255() % static_cast<std::uint32_t>(k + 1));
        std::swap(sparkleOrder_[k], sparkleOrder_[other]);
    }
    sparkleNext_ = 0;
    script_ = Script::kColumns;
    scriptCount_ = 0;
}

// SplitMix64: small, fast and the same on every platform.
std::uint32_t LightingPreview::Random255() {
    // The unsigned arithmetic wraps on purpose. The result lies in 0 to 254, never 255, and so
    // fits a byte of colourIndices_.
    random_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = random_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) % 255);
}

void LightingPreview::Paint(int slot, Rgb colour) {
    if (slot != kNoSlot) frame_.keys[slot].outline = colour;
}

void LightingPreview::SwitchAllOff() {
    for (PreviewKey& key : frame_.keys)
        key.outline.reset();
}

// The remainder of a negative number is negative in C++, so the modulus is added before a second
// remainder. With direction 0, value 2, by 4 and modulus 100 give -2 and then 98.
int LightingPreview::Advance(int value, int by, int modulus) const {
    const int moved = settings_.direction != 0 ? value + by : value - by;
    return ((moved % modulus) + modulus) % modulus;
}

const PreviewFrame& LightingPreview::Step() {
    // Set first because the last two cases replace it; otherwise their look would outlast a change
    // of mode.
    frame_.look = PreviewLook::kOutlines;
    switch (settings_.mode) {
        case 1:
            WaveAcrossColumns();
            break;
        case 2:
            MovingPulse();
            break;
        case 3:
            WaveAlongSnake();
            break;
        case 4:
            ColourCycle();
            break;
        case 5:
            Breathing();
            break;
        case 6:
            Static();
            break;
        case 10:
            Sparkles();
            break;
        case 11:
            PerKeyRainbow();
            break;
        case 12:
            Rows();
            break;
        case 13:
        case 14:
        case 15:
        case 16:
            Ripples();
            break;
        case 18:
            RingRainbow();
            break;
        case kPerKeyColourMode:
            SwitchAllOff();
            frame_.look = PreviewLook::kPerKeyColours;
            break;
        default:
            SwitchAllOff();
            frame_.look = PreviewLook::kDark;
            break;
    }
    return frame_;
}

void LightingPreview::WaveAcrossColumns() {
    const auto& wheel = ColourWheel();
    const Slots& slots = Lookup();
    // The step equals the distance between neighbouring columns, so each step moves the pattern by
    // exactly one column. After SetSettings switches multicolour, phase_ may come from the other
    // curve, and Advance brings it into range before it is used.
    if (settings_.multicolour)
        phase_ = Advance(phase_, 9, kWheelSize);
    else
        phase_ = Advance(phase_, 7, kWaveSize);
    for (int c = 0; c < kGridColumns; ++c) {
        const Rgb colour =
            settings_.multicolour
                ? wheel[(phase_ + 9 * c) % kWheelSize]
                : Dimmed(settings_.colour, WaveCurve()[(phase_ + 7 * c) % kWaveSize]);
        for (int slot : slots.grid[c])
            Paint(slot, colour);
    }
}

void LightingPreview::MovingPulse() {
    const Slots& slots = Lookup();
    if (settings_.multicolour) {
        phase_ = Advance(phase_, 4, kWheelSize);
        for (int c = 0; c < kGridColumns; ++c) {
            for (int slot : slots.grid[c])
                Paint(slot, ColourWheel()[(phase_ + 5 * c) % kWheelSize]);
        }
        return;
    }
    // The pulse runs one way whatever the direction; the direction decides which way the
    // columns look along it. The index may land on 128, which the curve reads as 0.
    phase_ = (phase_ + 4) % kPulseSize;
    int e = phase_;
    for (int c = 0; c < kGridColumns; ++c) {
        // The upper test is > and not >=, so kPulseSize - 5 moves to kPulseSize and is kept, while
        // kPulseSize - 4 wraps to 1. Going down, 5 becomes 0 and 4 becomes kPulseSize - 1.
        if (settings_.direction != 0) {
            e += 5;
            if (e > kPulseSize) e -= kPulseSize;
        } else {
            e -= 5;
            if (e < 0) e += kPulseSize;
        }
        for (int slot : slots.grid[c])
            Paint(slot, Dimmed(settings_.colour, PulseCurve()[e]));
    }
}

void LightingPreview::WaveAlongSnake() {
    const Slots& slots = Lookup();
    // Neighbouring keys are 5 apart but a step moves by 4, so the pattern travels a little less
    // than one key per step.
    phase_ = Advance(phase_, 4, settings_.multicolour ? kWheelSize : kWaveSize);
    for (int k = 0; k < kSnakeLength; ++k) {
        Paint(slots.snake[k],
              settings_.multicolour
                  ? ColourWheel()[(phase_ + 5 * k) % kWheelSize]
                  : Dimmed(settings_.colour, WaveCurve()[(phase_ + 5 * k) % kWaveSize]));
    }
}

void LightingPreview::ColourCycle() {
    phase_ = Advance(phase_, 2, kWheelSize);
    for (const auto& column : Lookup().grid) {
        for (int slot : column)
            Paint(slot, ColourWheel()[phase_]);
    }
}

void LightingPreview::Breathing() {
    phase_ = (phase_ + 2) % kBreathingSize;
    const int level = BreathingCurve()[phase_];
    for (int c = 0; c < kGridColumns; ++c) {
        // The column colours stand still and phase_ drives the brightness alone. The index is not
        // reduced, so 7 times the last column must stay inside the wheel.
        const Rgb colour = settings_.multicolour ? ColourWheel()[7 * c] : settings_.colour;
        for (int slot : Lookup().grid[c])
            Paint(slot, Dimmed(colour, level));
    }
}

void LightingPreview::Static() {
    const Slots& slots = Lookup();
    if (!settings_.multicolour) {
        for (const auto& column : slots.grid) {
            for (int slot : column)
                Paint(slot, settings_.colour);
        }
        return;
    }
    // The index counts down without wrapping, which works for up to twelve rings: group 0 reads
    // 131 and group 11 reads 10.
    for (int g = 0; g < kRingGroups; ++g) {
        for (int slot : slots.rings[g])
            Paint(slot, ColourWheel()[131 - 11 * g]);
    }
}

// Sets the level without painting; FadeSnake must follow in the same step to show it. With
// multicolour on, a key lit again draws a new colour.
void LightingPreview::Light(int slot) {
    if (slot == kNoSlot) return;
    levels_[slot] = 255;
    if (settings_.multicolour) colourIndices_[slot] = static_cast<std::uint8_t>(Random255());
}

// Dims before it paints, so a key lit in this step already shows one loss: 235 instead of 255 with
// kSparkleDecay. A key at level 0 still gets an outline, dimmed to 0, and is not switched off.
void LightingPreview::FadeSnake(const std::array<int, 5>& decay) {
    for (int slot : Lookup().snake) {
        levels_[slot] = static_cast<std::uint8_t>(Decayed(levels_[slot], decay));
        const Rgb colour =
            settings_.multicolour ? ExtendedWheel(colourIndices_[slot]) : settings_.colour;
        Paint(slot, Dimmed(colour, levels_[slot]));
    }
}

void LightingPreview::Sparkles() {
    // Lights the next three keys of the shuffled order. After the last one the same order starts
    // again, without a new shuffle.
    for (int i = 0; i < 3; ++i) {
        Light(Lookup().snake[sparkleOrder_[sparkleNext_]]);
        sparkleNext_ = (sparkleNext_ + 1) % kSnakeLength;
    }
    FadeSnake(kSparkleDecay);
}

void LightingPreview::PerKeyRainbow() {
    const Slots& slots = Lookup();
    // Done once after Restart, since the loop below then moves each key's own index. Neighbours in
    // the snake order start 33 apart; an index equal to kWheelSize may be stored here, and the
    // loop below turns it into 0 before any lookup.
    if (!rainbowLaidOut_) {
        int index = 0;
        for (int slot : slots.snake) {
            index += 33;
            if (index > kWheelSize) index -= kWheelSize;
            colourIndices_[slot] = static_cast<std::uint8_t>(index);
        }
        rainbowLaidOut_ = true;
    }
    for (int slot : slots.snake) {
        int index = colourIndices_[slot] + 3;
        // The excess is dropped, so after its first wrap a key runs through multiples of 3.
        if (index >= kWheelSize) index = 0;
        colourIndices_[slot] = static_cast<std::uint8_t>(index);
        Paint(slot, ColourWheel()[index]);
    }
}

void LightingPreview::Rows() {
    phase_ = Advance(phase_, 3, kWheelSize);
    for (const auto& column : Lookup().grid) {
        // The rows lie 32 apart on the wheel and a step moves them by 3, so all keys of a row
        // share one colour.
        for (int r = 0; r < kGridRows; ++r)
            Paint(column[r], ColourWheel()[(phase_ + 32 * r) % kWheelSize]);
    }
}

void LightingPreview::RingRainbow() {
    // The counter runs on through the rings, so each step moves it by 2 and by 12 × 21.
    if (settings_.direction != 0) {
        phase_ += 2;
        if (phase_ >= kWheelSize) phase_ = 0;
    } else {
        // From 1 this gives -1 and then kWheelSize, which is no valid index but is never looked
        // up: the first ring adds 21 and subtracts kWheelSize, and so reads 21.
        phase_ -= 2;
        if (phase_ < 0) phase_ = kWheelSize;
    }
    for (int g = 0; g < kRingGroups; ++g) {
        phase_ += 21;
        if (phase_ >= kWheelSize) phase_ -= kWheelSize;
        for (int slot : Lookup().rings[g])
            Paint(slot, ColourWheel()[phase_]);
    }
}

void LightingPreview::PlaceRipple(int column, int row) {
    // The same cell goes into all four planes, so that RunFront can carry it outwards each way.
    // Cells already set are kept.
    for (Plane& plane : front_)
        plane[column] |= static_cast<std::uint8_t>(1u << row);
}

bool LightingPreview::FrontIsEmpty() const {
    for (const Plane& plane : front_) {
        for (std::uint8_t rows : plane) {
            if (rows != 0) return false;
        }
    }
    return true;
}

// Lights every key under the front, then moves it one cell on: the left and right planes a
// column outwards and the up and down planes a row outwards, each widening by one cell to the
// sides, so that the fronts together draw a growing square ring until they leave the grid.
void LightingPreview::RunFront() {
    const Slots& slots = Lookup();
    // Lighting comes before moving, so a ripple's starting cell is lit in the very step that
    // places it.
    for (int c = 0; c < kGridColumns; ++c) {
        const std::uint8_t rows =
            front_[kLeft][c] | front_[kRight][c] | front_[kUp][c] | front_[kDown][c];
        for (int r = 0; r < kGridRows; ++r) {
            if (rows & (1u << r)) Light(slots.grid[c][r]);
        }
    }
    // Built separately because each column reads its neighbours' old masks; changing front_ in
    // place would let a front run several columns in one step. For a start at column 11, row 2,
    // the next planes hold rows 1 to 3 of columns 10 and 12, and rows 1 and 3 of columns 10 to 12:
    // the eight cells around it.
    std::array<Plane, kPlanes> next{};
    for (int c = 0; c < kGridColumns; ++c) {
        if (c + 1 < kGridColumns) next[kLeft][c] = Spread(front_[kLeft][c + 1]);
        if (c > 0) next[kRight][c] = Spread(front_[kRight][c - 1]);
        const std::uint8_t upWide = front_[kUp][c] | (c > 0 ? front_[kUp][c - 1] : 0) |
                                    (c + 1 < kGridColumns ? front_[kUp][c + 1] : 0);
        const std::uint8_t downWide = front_[kDown][c] | (c > 0 ? front_[kDown][c - 1] : 0) |
                                      (c + 1 < kGridColumns ? front_[kDown][c + 1] : 0);
        // Up means towards row 0, whose bit falls out of the shift; downwards, kRowMask removes
        // the bit past the last row.
        next[kUp][c] = static_cast<std::uint8_t>(upWide >> 1);
        next[kDown][c] = static_cast<std::uint8_t>((downWide << 1) & kRowMask);
    }
    front_ = next;
}

void LightingPreview::LightColumn(int column) {
    for (int slot : Lookup().grid[column])
        Light(slot);
}

// The demonstration of mode 14: a sweep of columns, pairs of keys from both ends of the snake
// order, then a ripple from O that runs until keypad Enter is lit; when that has faded, again.
void LightingPreview::RunScript() {
    const Slots& slots = Lookup();
    switch (script_) {
        case Script::kColumns:
            LightColumn(scriptCount_);
            if (++scriptCount_ == kScriptColumns) {
                script_ = Script::kPairs;
                scriptCount_ = 0;
            }
            break;
        case Script::kPairs:
            Light(slots.snake[scriptCount_]);
            // The pair moves inwards from both ends: count 0 lights the first and the last key of
            // the snake order.
            Light(slots.snake[kSnakeLength - 1 - scriptCount_]);
            // The count is left at 31 because the later stages do not read it; Ripples sets it to
            // 0 when the script starts again.
            if (++scriptCount_ == kScriptPairs) script_ = Script::kRippleStart;
            break;
        case Script::kRippleStart:
            PlaceRipple(kOColumn, kORow);
            script_ = Script::kRipple;
            break;
        // Nothing to light in these stages. Ripples moves the script on from them, since that
        // depends on the end key's level after RunFront and FadeSnake.
        case Script::kRipple:
        case Script::kFade:
            break;
    }
}

void LightingPreview::Ripples() {
    const int mode = settings_.mode;
    // A new ripple starts in the same step that finds the grid free of the last one, so these
    // modes repeat without a pause.
    if ((mode == 13 || mode == 16) && FrontIsEmpty()) PlaceRipple(kMiddleColumn, kMiddleRow);
    if (mode == 14) RunScript();
    // Here phase_ is a column number. Three columns are lit per step and the sweep wraps at the
    // right edge; no ripple is placed in this mode, so RunFront has nothing to move.
    if (mode == 15) {
        for (int i = 0; i < 3; ++i)
            LightColumn((phase_ + i) % kGridColumns);
        phase_ = (phase_ + 3) % kGridColumns;
    }
    RunFront();
    const int endSlot = SlotOf(kScriptEndId);
    // The level is exactly 255 only between RunFront and FadeSnake, so this test cannot move below
    // the fade.
    if (mode == 14 && script_ == Script::kRipple && levels_[endSlot] == 255)
        script_ = Script::kFade;
    // Mode 16 takes the last table too, so its trails fade like those of mode 15.
    FadeSnake(mode == 13 ? kRipple13Decay : mode == 14 ? kRipple14Decay : kRipple15Decay);
    // With kRipple14Decay the end key needs 27 fades from 255 to 0, counting the one in the step
    // that lit it. The column sweep then begins again with the next step.
    if (mode == 14 && script_ == Script::kFade && levels_[endSlot] == 0) {
        script_ = Script::kColumns;
        scriptCount_ = 0;
    }
}

}  // namespace tarnix
