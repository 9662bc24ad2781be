// The per-key colours of lighting mode 20: for each profile the colour of every key position as
// the keyboard takes it (3 bytes per position, 512 bytes per profile), whether each key button
// follows its layout's base colour, and the painting state of the page profile (the layout in
// use and its tools). The colours live in the profile settings files; this table is what the
// program sends. Painting, a new base colour and a layout change each say what to show and what
// to send, and write the settings files themselves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/device_link.h"
#include "lighting/preview_tables.h"
#include "lighting/profile_settings.h"

namespace tarnix {

class TextLookup;

inline constexpr std::size_t kKeyColourBytes = 512;
inline constexpr int kKeyColourPositions = 170;

// One key colour write: `bytes` (3 per key) for the keys from `firstKey` on.
struct KeyColourWrite {
    unsigned firstKey = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const KeyColourWrite&) const = default;
};
// The writes of one DevBeginBatch ... DevEndBatch, all to one profile.
struct KeyColourBatch {
    int profile = 0;
    std::vector<KeyColourWrite> writes;
    bool operator==(const KeyColourBatch&) const = default;
};

// Sends the batch: true when the keyboard took every write. The window does not look at the
// result (a write the keyboard misses leaves its old colours until the next send); the command
// line reports it.
bool SendKeyColours(DeviceLink& link, const KeyColourBatch& batch);

// The colours of every key position of a profile as the keyboard keeps them, 3 bytes each.
using KeyColourBytes = std::array<std::uint8_t, kKeyColourBytes>;

// The colours the keyboard holds for `profile`'s first `keyCount` + 1 positions (3 bytes each,
// the rest 0), read 18 keys at a time, the writes KeyColourTable::Send makes; nothing when a
// read fails.
std::optional<KeyColourBytes> ReadKeyColours(DeviceLink& link, int profile, int keyCount);

// A key position (one of NamedColourPositions) and the colour it is given.
using NamedColour = std::pair<int, Rgb>;

// A key button, G-key button or Fn shown in a colour.
struct KeyLook {
    int controlId = 0;
    Rgb colour;
    bool operator==(const KeyLook&) const = default;
};

Rgb RgbOf(ColourRef colour);
ColourRef ColourRefOf(Rgb colour);

// The key position a button paints: a key button's own, Fn's 110, the G-keys' shared 125;
// nothing for any other control.
std::optional<int> KeyPositionOf(int controlId);

// The positions a colour can be given, by name: every key button's (its key's name, A, LSHIFT,
// S_7), Fn's ("FN") and the G-keys' shared one ("GKEYS"), in that order.
std::vector<int> NamedColourPositions();
std::string ColourPositionName(int position);
// The position a word names: a key button's key in any of its names, FN, GKEYS or G1-G9; nothing
// for a key without a button of its own.
std::optional<int> ColourPositionNamed(std::string_view word, const TextLookup& texts);

class KeyColourTable {
  public:
    explicit KeyColourTable(const ProfileSettingsFiles& files) : files_(files) {}

    Rgb At(int profile, int position) const;
    bool Follows(int profile, int controlId) const;
    int Layout() const { return layout_; }
    const LayoutTools& Tools() const { return tools_; }

    // Loads profile `profile`'s colours of its layout in use, with its painting tools and the
    // follow flags. With `withGKeys` the G-key buttons are read too (the loads that send).
    void Load(int profile, bool withGKeys);
    // The same for layout `layout` (0-9), which need not be the one in use.
    void LoadLayout(int profile, int layout, bool withGKeys);
    // Every position the keyboard has keys for, in writes of 18 keys (54 bytes), as a batch.
    KeyColourBatch Send(int profile, int keyCount) const;
    // What every key button, G-key button and Fn shows for `profile`.
    std::vector<KeyLook> Looks(int profile) const;

    // A click on `controlId` while mode 20 is chosen: the look and the one write, or nothing
    // (no key position, or an unknown tool). The settings file takes the key's colour.
    struct Painted {
        KeyLook look;
        KeyColourBatch batch;
    };
    std::optional<Painted> Paint(int profile, int controlId);
    // Gives position `position` (a named one) its own colour, as painting does: every button of
    // the position stops following the base colour unless `colour` is the base colour. The
    // settings file takes it; the write is the position's alone.
    KeyColourBatch SetPositionColour(int profile, int position, Rgb colour);

    // Gives keys colours of their own on top of what the keyboard shows: `profile`'s layout in use
    // becomes `held` (the colours the keyboard holds, as ReadKeyColours reads them) with each of
    // `named` over it, the settings files keep it (each button following the base colour exactly
    // when it has that colour), and the whole layout is returned to send. A key not named keeps
    // the colour it has on the keyboard, whatever the layout file said; a position outside the
    // table is passed over.
    KeyColourBatch PaintOverKeyboard(int profile, const KeyColourBytes& held,
                                     std::span<const NamedColour> named, int keyCount);

    // A new base colour: the keys that follow it change. Nothing when it is the colour it was;
    // else the looks of the keys that changed and the full send of the table.
    struct Recoloured {
        std::vector<KeyLook> looks;
        KeyColourBatch batch;
    };
    std::optional<Recoloured> SetBaseColour(int profile, int keyCount, ColourRef colour);
    void SetPaintColour(int profile, ColourRef colour);
    void SetTool(int profile, int tool);
    // Makes `layout` the one in use and loads it (with the G-keys; the caller sends).
    void ChooseLayout(int profile, int layout);

    // After the refresh on connection: each key follows the base colour exactly when its colour
    // in each profile's table is the base colour.
    void MarkFollowingKeys();

  private:
    // Every key button, then the nine G-key buttons, then Fn.
    static constexpr int kButtons = 106 + 9 + 1;
    static int ButtonIndexOf(int controlId);
    static int ControlIdAt(int button);
    void Store(int profile, int position, Rgb colour);

    const ProfileSettingsFiles& files_;
    std::array<std::array<std::uint8_t, kKeyColourBytes>, 3> colours_{};
    std::array<std::array<bool, kButtons>, 3> follows_{};
    int layout_ = 0;
    LayoutTools tools_;
};

}  // namespace tarnix
