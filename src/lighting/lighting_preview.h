// The lighting preview: while the lighting view is on, the key buttons imitate the chosen
// lighting mode by their outline colours, recomputed every 50 ms. This is the engine without
// any window: given the mode, direction, colour and multicolour flag (and a seed for the modes
// that sparkle), each Step() yields the next frame, the outline of every key button. Equal
// settings and seeds give equal frames, so the window, tarnixctl and the tests see the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "lighting/preview_tables.h"
#include "model/key_button_table.h"

namespace tarnix {

// What the preview imitates: the lighting state's mode, direction (0 or 255; any value but 0
// runs as 255), colour and multicolour flag.
struct PreviewSettings {
    int mode = 1;
    int direction = 0;
    Rgb colour{255, 255, 255};
    bool multicolour = true;
    bool operator==(const PreviewSettings&) const = default;
};

// The 106 key buttons in key button table order, then Fn.
inline constexpr int kPreviewKeyCount = kKeyButtonCount + 1;

// How the buttons show a frame.
enum class PreviewLook {
    kOutlines,       // each key: its outline colour, or its outline off
    kDark,           // a mode without a picture: all outlines off, selected looks cleared too
    kPerKeyColours,  // mode 20: the buttons keep the per-key colours; the frame has no outlines
};

struct PreviewKey {
    int controlId = 0;
    std::optional<Rgb> outline;  // nothing: the outline is off
    bool operator==(const PreviewKey&) const = default;
};

struct PreviewFrame {
    std::array<PreviewKey, kPreviewKeyCount> keys{};
    PreviewLook look = PreviewLook::kOutlines;
    bool operator==(const PreviewFrame&) const = default;
};

// The modes the preview draws a picture for or knows to leave dark: 1 to 18 and 20.
bool IsPreviewMode(int mode);
// Whether a mode's frames change from step to step. Mode 6 (a still picture), mode 20 (the
// per-key colours stay) and the modes without a picture give the same frame at every step, so
// that one step after a change of the settings shows them.
bool PreviewModeAnimates(int mode);

class LightingPreview {
  public:
    LightingPreview();

    // Starts over, as on every mode selection: counters, levels, colour indices and ripples are
    // cleared, every outline is off, and the random draws restart from `seed`.
    void Restart(const PreviewSettings& settings, std::uint32_t seed);
    // An edit of direction, colour or multicolour: the next steps use it without starting over.
    // (A new mode goes through Restart.)
    void SetSettings(const PreviewSettings& settings) { settings_ = settings; }
    const PreviewSettings& Settings() const { return settings_; }

    // The next frame. Keys a mode does not paint keep their outline from the previous frame.
    const PreviewFrame& Step();
    const PreviewFrame& Frame() const { return frame_; }

  private:
    enum class Script { kColumns, kPairs, kRippleStart, kRipple, kFade };
    static constexpr int kPlanes = 4;                      // fronts moving left, right, up, down
    using Plane = std::array<std::uint8_t, kGridColumns>;  // a row bit mask per column

    std::uint32_t Random255();
    void Paint(int slot, Rgb colour);
    void SwitchAllOff();
    int Advance(int value, int by, int modulus) const;

    void WaveAcrossColumns();
    void MovingPulse();
    void WaveAlongSnake();
    void ColourCycle();
    void Breathing();
    void Static();
    void Sparkles();
    void PerKeyRainbow();
    void Rows();
    void Ripples();
    void RingRainbow();

    void Light(int slot);
    void LightColumn(int column);
    void PlaceRipple(int column, int row);
    bool FrontIsEmpty() const;
    void RunFront();
    void RunScript();
    void FadeSnake(const std::array<int, 5>& decay);

    PreviewSettings settings_;
    std::uint64_t random_ = 0;
    PreviewFrame frame_;
    int phase_ = 0;
    bool rainbowLaidOut_ = false;
    std::array<std::uint8_t, kPreviewKeyCount> levels_{};
    std::array<std::uint8_t, kPreviewKeyCount> colourIndices_{};
    std::array<Plane, kPlanes> front_{};
    std::array<std::uint8_t, kSnakeLength> sparkleOrder_{};
    int sparkleNext_ = 0;
    Script script_ = Script::kColumns;
    int scriptCount_ = 0;
};

}  // namespace tarnix
