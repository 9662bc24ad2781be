/*
 * Keeps RGB bytes for three profiles in memory and carries them between the settings files, the
 * table and the keyboard. Loading a layout fills one profile's bytes and follow flags, and also
 * sets the layout number and tools that the painting calls read later; those two are shared by all
 * profiles, so load a profile before painting it. The painting calls change the table first, then
 * the file, and return a batch. Nothing in the class talks to the device: the caller passes the
 * batch to SendKeyColours. Buttons, control ids and key positions are three separate numberings,
 * converted by the small lookups.
 */
#include "lighting/key_colour_table.h"

#include <algorithm>
#include <utility>

#include "model/key_button_table.h"
#include "model/key_words.h"
#include "platform/ini_document.h"

namespace tarnix {
namespace {

constexpr int kKeysPerWrite = 18;
// Button indices are the table rows, then the G-keys, then Fn. With 106 rows, G1 is 106, G9 is 114
// and Fn is 115. The follow flags are stored by this index, so the counts here must agree with
// kButtons.
constexpr int kFirstGKeyButton = kKeyButtonCount;
constexpr int kFnButton = kKeyButtonCount + kGKeyButtonCount;

// The position a click paints: key buttons and Fn. G-keys take the base colour only.
std::optional<int> PaintedPositionOf(int controlId) {
    if (controlId == kFnControlId) return kFnKeyPosition;
    if (const std::optional<int> row = KeyButtonRowOf(controlId))
        return KeyButtonTable()[static_cast<std::size_t>(*row)].keyPosition;
    return std::nullopt;
}

}  // namespace

bool SendKeyColours(DeviceLink& link, const KeyColourBatch& batch) {
    static_cast<void>(link.DevBeginBatch());
    bool allTaken = true;
    for (const KeyColourWrite& write : batch.writes) {
        // The device call stands left of && so that it still runs after an earlier write has
        // failed; swapped, the first failure would skip all later writes. The batch is ended
        // either way.
        allTaken = link.DevWriteKeyColors(write.bytes, write.firstKey,
                                          static_cast<unsigned>(batch.profile)) == kDevOk &&
                   allTaken;
    }
    static_cast<void>(link.DevEndBatch());
    return allTaken;
}

std::optional<KeyColourBytes> ReadKeyColours(DeviceLink& link, int profile, int keyCount) {
    KeyColourBytes colours{};
    // The bound is inclusive and blocks are read whole: a keyCount of 36 reads from 0, 18 and 36,
    // the last block reaching position 53.
    for (int first = 0; first <= keyCount; first += kKeysPerWrite) {
        const std::size_t begin = static_cast<std::size_t>(first) * 3;
        if (begin >= colours.size()) break;
        // The array ends inside the tenth block: position 162 starts at byte 486, which leaves 26
        // bytes instead of 54. A block starting at 180 would lie past the end, hence the break
        // above.
        const std::size_t length = std::min<std::size_t>(kKeysPerWrite * 3, colours.size() - begin);
        std::array<std::uint8_t, kCommandPayloadSize> reply{};
        if (link.DevReadKeyColors(reply, static_cast<std::uint8_t>(length),
                                  static_cast<unsigned>(first),
                                  static_cast<unsigned>(profile)) != kDevOk) {
            return std::nullopt;
        }
        std::copy_n(reply.begin(), length, colours.begin() + static_cast<std::ptrdiff_t>(begin));
    }
    return colours;
}

// Red is the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. The narrowing casts drop all
// higher bits.
Rgb RgbOf(ColourRef colour) {
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour >> 16)};
}

ColourRef ColourRefOf(Rgb colour) {
    return MakeColour(colour.red, colour.green, colour.blue);
}

// Unlike PaintedPositionOf, this also answers for the G-keys, all with the same position. Loading
// and display use it; Paint uses the other, so a click on a G-key paints nothing.
std::optional<int> KeyPositionOf(int controlId) {
    for (int n = 1; n <= kGKeyButtonCount; ++n) {
        if (GKeyControlId(n) == controlId) return kGKeyKeyPosition;
    }
    return PaintedPositionOf(controlId);
}

std::vector<int> NamedColourPositions() {
    std::vector<int> positions;
    for (const KeyButton& button : KeyButtonTable())
        positions.push_back(button.keyPosition);
    positions.push_back(kFnKeyPosition);
    positions.push_back(kGKeyKeyPosition);
    return positions;
}

std::string ColourPositionName(int position) {
    if (position == kFnKeyPosition) return "FN";
    if (position == kGKeyKeyPosition) return "GKEYS";
    for (const KeyButton& button : KeyButtonTable()) {
        if (button.keyPosition == position) return KeyCodeName(button.keyCode);
    }
    // A position without a button is named by its number.
    return std::to_string(position);
}

std::optional<int> ColourPositionNamed(std::string_view word, const TextLookup& texts) {
    if (EqualsIgnoringCase(word, "FN")) return kFnKeyPosition;
    if (EqualsIgnoringCase(word, "GKEYS")) return kGKeyKeyPosition;
    // G-key words are tried before the key names. A word starting with G whose rest NumberIn turns
    // down goes on to KeyNamed.
    if ((word.starts_with("G") || word.starts_with("g")) &&
        NumberIn(word.substr(1), 1, kGKeyButtonCount)) {
        return kGKeyKeyPosition;
    }
    const std::optional<KeyCode> key = KeyNamed(word, texts);
    for (const KeyButton& button : KeyButtonTable()) {
        if (key && button.keyCode == *key) return button.keyPosition;
    }
    return std::nullopt;
}

// Inverse of ControlIdAt. Gives -1 for a control without a button, so test the result before using
// it as an index unless the control is already known to have one.
int KeyColourTable::ButtonIndexOf(int controlId) {
    if (controlId == kFnControlId) return kFnButton;
    for (int n = 1; n <= kGKeyButtonCount; ++n) {
        if (GKeyControlId(n) == controlId) return kFirstGKeyButton + n - 1;
    }
    return KeyButtonRowOf(controlId).value_or(-1);
}

int KeyColourTable::ControlIdAt(int button) {
    // Fn has to be tested first, because its index is also above kFirstGKeyButton.
    if (button == kFnButton) return kFnControlId;
    if (button >= kFirstGKeyButton) return GKeyControlId(button - kFirstGKeyButton + 1);
    return KeyButtonTable()[static_cast<std::size_t>(button)].controlId;
}

// Neither index is checked: the profile must be 0 to 2 and the position below kKeyColourPositions.
// Position 110 is bytes 330 to 332.
Rgb KeyColourTable::At(int profile, int position) const {
    const auto& table = colours_[static_cast<std::size_t>(profile)];
    const auto at = static_cast<std::size_t>(position) * 3;
    return {table[at], table[at + 1], table[at + 2]};
}

void KeyColourTable::Store(int profile, int position, Rgb colour) {
    auto& table = colours_[static_cast<std::size_t>(profile)];
    const auto at = static_cast<std::size_t>(position) * 3;
    table[at] = colour.red;
    table[at + 1] = colour.green;
    table[at + 2] = colour.blue;
}

bool KeyColourTable::Follows(int profile, int controlId) const {
    const int button = ButtonIndexOf(controlId);
    return button >= 0 &&
           follows_[static_cast<std::size_t>(profile)][static_cast<std::size_t>(button)];
}

void KeyColourTable::Load(int profile, bool withGKeys) {
    LoadLayout(profile, files_.ReadPresentMode(profile), withGKeys);
}

void KeyColourTable::LoadLayout(int profile, int layout, bool withGKeys) {
    // From here on Paint and the other setters write to this layout, whichever profile they are
    // given.
    layout_ = std::clamp(layout, 0, 9);
    tools_ = files_.ReadLayoutTools(profile, layout_);
    std::vector<int> buttons;
    std::vector<int> positions;
    for (int button = 0; button < kButtons; ++button) {
        // Skipped G-key buttons keep the colour and flags of an earlier load.
        if (!withGKeys && button >= kFirstGKeyButton && button < kFnButton) continue;
        buttons.push_back(button);
        positions.push_back(*KeyPositionOf(ControlIdAt(button)));
    }
    // `buttons`, `positions` and the result run in parallel, so entry i of each belongs to the
    // same button.
    const std::vector<KeyColour> read = files_.ReadKeyColors(profile, layout_, positions);
    auto& follows = follows_[static_cast<std::size_t>(profile)];
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Store(profile, positions[i], RgbOf(read[i].colour));
        follows[static_cast<std::size_t>(buttons[i])] = read[i].follow;
    }
}

KeyColourBatch KeyColourTable::Send(int profile, int keyCount) const {
    KeyColourBatch batch{profile, {}};
    const auto& table = colours_[static_cast<std::size_t>(profile)];
    // Whole blocks up to the one holding keyCount: 106 gives blocks 0 to 5, positions 0 to 107.
    // Clamping both ends to the table shortens the last block and ends the loop before an empty
    // write.
    for (int chunk = 0; chunk <= keyCount / kKeysPerWrite; ++chunk) {
        const auto first = static_cast<std::size_t>(chunk * kKeysPerWrite);
        const std::size_t begin = std::min(first * 3, table.size());
        const std::size_t end = std::min(begin + kKeysPerWrite * 3, table.size());
        if (begin == end) break;
        batch.writes.push_back(
            {static_cast<unsigned>(first),
             std::vector<std::uint8_t>(table.begin() + begin, table.begin() + end)});
    }
    return batch;
}

std::vector<KeyLook> KeyColourTable::Looks(int profile) const {
    std::vector<KeyLook> looks;
    looks.reserve(kButtons);
    for (int button = 0; button < kButtons; ++button) {
        const int controlId = ControlIdAt(button);
        looks.push_back({controlId, At(profile, *KeyPositionOf(controlId))});
    }
    return looks;
}

std::optional<KeyColourTable::Painted> KeyColourTable::Paint(int profile, int controlId) {
    const std::optional<int> position = PaintedPositionOf(controlId);
    // Tool 0 gives the key the paint colour, tool 1 returns it to the base colour.
    if (!position || (tools_.tool != 0 && tools_.tool != 1)) return std::nullopt;
    // The tool decides the flag here, not the colour: a key painted with a paint colour equal to
    // the base still does not follow it.
    const bool follow = tools_.tool == 1;
    const Rgb colour = RgbOf(follow ? tools_.base : tools_.paint);
    Store(profile, *position, colour);
    follows_[static_cast<std::size_t>(profile)]
            [static_cast<std::size_t>(ButtonIndexOf(controlId))] = follow;
    files_.WriteKeyColor(profile, layout_, *position, {ColourRefOf(colour), follow});
    const KeyColourWrite write{static_cast<unsigned>(*position),
                               {colour.red, colour.green, colour.blue}};
    return Painted{{controlId, colour}, {profile, {write}}};
}

KeyColourBatch KeyColourTable::SetPositionColour(int profile, int position, Rgb colour) {
    const bool follow = ColourRefOf(colour) == tools_.base;
    Store(profile, position, colour);
    for (int button = 0; button < kButtons; ++button) {
        // Compares positions rather than one button, so the G-key buttons, which share a position,
        // change their flags together.
        if (KeyPositionOf(ControlIdAt(button)) == position)
            follows_[static_cast<std::size_t>(profile)][static_cast<std::size_t>(button)] = follow;
    }
    files_.WriteKeyColor(profile, layout_, position, {ColourRefOf(colour), follow});
    return {profile, {{static_cast<unsigned>(position), {colour.red, colour.green, colour.blue}}}};
}

KeyColourBatch KeyColourTable::PaintOverKeyboard(int profile, const KeyColourBytes& held,
                                                 std::span<const NamedColour> named, int keyCount) {
    Load(profile, true);  // the layout in use and its base colour
    // Must come after Load, which fills the same bytes from the file and would overwrite the held
    // colours.
    colours_[static_cast<std::size_t>(profile)] = held;
    for (const auto& [position, colour] : named) {
        if (position >= 0 && position < kKeyColourPositions) Store(profile, position, colour);
    }
    // The settings file keeps every button's colour, so that the layout in use is what the
    // keyboard shows from now on; the G-key buttons share one position, written once.
    std::array<bool, kKeyColourPositions> written{};
    for (int button = 0; button < kButtons; ++button) {
        const int position = *KeyPositionOf(ControlIdAt(button));
        const Rgb colour = At(profile, position);
        const bool follow = ColourRefOf(colour) == tools_.base;
        follows_[static_cast<std::size_t>(profile)][static_cast<std::size_t>(button)] = follow;
        // exchange returns the old mark while setting it, so only the first button of a position
        // writes.
        if (!std::exchange(written[static_cast<std::size_t>(position)], true))
            files_.WriteKeyColor(profile, layout_, position, {ColourRefOf(colour), follow});
    }
    return Send(profile, keyCount);
}

std::optional<KeyColourTable::Recoloured> KeyColourTable::SetBaseColour(int profile, int keyCount,
                                                                        ColourRef colour) {
    if (colour == tools_.base) return std::nullopt;
    tools_.base = colour;
    files_.WriteLayoutTools(profile, layout_, tools_);
    Recoloured recoloured;
    const Rgb base = RgbOf(colour);
    for (int button = 0; button < kButtons; ++button) {
        if (!follows_[static_cast<std::size_t>(profile)][static_cast<std::size_t>(button)])
            continue;
        const int controlId = ControlIdAt(button);
        const int position = *KeyPositionOf(controlId);
        // The table is updated before Send below copies it into the batch.
        Store(profile, position, base);
        files_.WriteKeyColor(profile, layout_, position, {colour, true});
        recoloured.looks.push_back({controlId, base});
    }
    recoloured.batch = Send(profile, keyCount);
    return recoloured;
}

void KeyColourTable::SetPaintColour(int profile, ColourRef colour) {
    tools_.paint = colour;
    files_.WriteLayoutTools(profile, layout_, tools_);
}

// Any number is stored, but Paint acts only on 0 and 1.
void KeyColourTable::SetTool(int profile, int tool) {
    tools_.tool = tool;
    files_.WriteLayoutTools(profile, layout_, tools_);
}

void KeyColourTable::ChooseLayout(int profile, int layout) {
    // Written first, because Load reads the mode back from the file to pick the layout.
    files_.WritePresentMode(profile, layout);
    Load(profile, true);
}

// Needs the colours already in the table. Every profile is compared with the base colour of the
// layout loaded last, and only table rows are visited: G-key and Fn flags stay as they were.
void KeyColourTable::MarkFollowingKeys() {
    const Rgb base = RgbOf(tools_.base);
    for (std::size_t profile = 0; profile < follows_.size(); ++profile) {
        for (int row = 0; row < kKeyButtonCount; ++row) {
            const int position = KeyButtonTable()[static_cast<std::size_t>(row)].keyPosition;
            follows_[profile][static_cast<std::size_t>(row)] =
                At(static_cast<int>(profile), position) == base;
        }
    }
}

}  // namespace tarnix
