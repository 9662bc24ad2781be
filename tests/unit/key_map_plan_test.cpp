// The order of a key-map write: at every moment (after each part, and at every chunk of the macro
// image while it travels) each key plays its old macro, its new one, or no macro at all, and the
// keyboard ends holding what was wanted.
#include "model/key_map_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "model/key_assignment.h"
#include "model/macro.h"

namespace tarnix {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr unsigned kKeys = 6;
constexpr std::size_t kChunk = 56;

MacroRecord Macro(std::u16string name, std::uint16_t key, int steps = 2) {
    MacroRecord macro;
    macro.SetName(name);
    macro.cycleCount = 1;
    macro.actionCount = static_cast<std::uint16_t>(steps);
    for (int i = 0; i < steps; ++i)
        macro.actions[i] = {10, key, static_cast<std::uint16_t>(i % 2)};
    return macro;
}

// A block whose key i does `entries[i]`; "" is its default (02 02 i+4), "m3" plays macro 3.
Bytes Block(const std::vector<std::string>& entries) {
    Bytes block(kKeys * 3);
    for (unsigned i = 0; i < kKeys; ++i) {
        const std::string what = i < entries.size() ? entries[i] : "";
        DeviceKeyEntry entry{2, 2, static_cast<std::uint8_t>(i + 4)};
        if (what.starts_with("m"))
            entry = {5, 1, static_cast<std::uint8_t>(std::stoi(what.substr(1)))};
        if (what == "off") entry = {0, 0, 0};
        StoreEntry(block, i, entry);
    }
    return block;
}

KeyMapMemory Memory(const MacroList& macros, std::array<Bytes, 3> blocks) {
    return {macros.empty() ? Bytes{} : BuildMacroImage(macros, true), std::move(blocks)};
}

// What the key at `position` plays: the bytes of its macro's entry, or nothing.
std::optional<Bytes> Played(const Bytes& image, const Bytes& block, unsigned position) {
    const int macro = PlayedMacro(block, position);
    if (macro < 0) return std::nullopt;
    const ImageSpan span = MacroEntrySpan(image, static_cast<unsigned>(macro));
    if (span.length == 0) return Bytes{};  // a macro that is not there: never allowed
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(span.offset),
                 image.begin() + static_cast<std::ptrdiff_t>(span.offset + span.length));
}

// Every key of `state` plays its macro of `before`, of `after`, or none.
void ExpectNoThirdMacro(const KeyMapMemory& state, const KeyMapMemory& before,
                        const KeyMapMemory& after, const std::string& when) {
    for (std::size_t p = 0; p < 3; ++p) {
        for (unsigned i = 0; i < kKeys; ++i) {
            const std::optional<Bytes> now = Played(state.image, state.blocks[p], i);
            if (!now) continue;
            EXPECT_TRUE(now == Played(before.image, before.blocks[p], i) ||
                        now == Played(after.image, after.blocks[p], i))
                << when << ": profile " << p + 1 << " key " << i << " plays a third macro";
        }
    }
}

void ExpectSafeOrder(const KeyMapMemory& held, const KeyMapMemory& wanted) {
    const Bytes defaults = Block({});
    const std::vector<KeyMapPart> parts = PlanKeyMapWrite(held, wanted, defaults, kKeys);
    KeyMapMemory state = held;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        const KeyMapPart& part = parts[n];
        if (part.kind == KeyMapPart::Kind::Block) {
            state.blocks[static_cast<std::size_t>(part.profile)] = part.bytes;
        } else {
            // Chunk by chunk, as the keyboard takes it.
            state.image.resize(std::max(state.image.size(), part.bytes.size()));
            for (std::size_t at = 0; at < part.bytes.size(); at += kChunk) {
                const std::size_t end = std::min(at + kChunk, part.bytes.size());
                std::copy(part.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          part.bytes.begin() + static_cast<std::ptrdiff_t>(end),
                          state.image.begin() + static_cast<std::ptrdiff_t>(at));
                ExpectNoThirdMacro(state, held, wanted, "image chunk at " + std::to_string(at));
            }
            state.image.resize(part.bytes.size());
        }
        ExpectNoThirdMacro(state, held, wanted, "after part " + std::to_string(n + 1));
    }
    EXPECT_EQ(state, wanted) << "the keyboard does not end with what was wanted";
}

TEST(KeyMapPlan, EveryKeyPlaysItsOldOrNewMacroThroughoutTheWrite) {
    const MacroList ab = {Macro(u"Alpha", 30), Macro(u"Bravo", 48)};
    const MacroList b = {Macro(u"Bravo", 48)};
    const MacroList abc = {Macro(u"Alpha", 30), Macro(u"Bravo", 48), Macro(u"Charlie", 46)};
    const MacroList ba = {Macro(u"Bravo", 48), Macro(u"Alpha", 30)};
    const MacroList aLong = {Macro(u"Alpha", 30, 40), Macro(u"Bravo", 48)};
    struct Case {
        const char* name;
        KeyMapMemory held;
        KeyMapMemory wanted;
    };
    const Case cases[] = {
        // Alpha is deleted: Bravo moves from position 1 to 0 under keys of two profiles.
        {"delete the first macro",
         Memory(ab, {Block({"m0", "m1"}), Block({"", "m1"}), Block({})}),
         Memory(b, {Block({"", "m0"}), Block({"", "m0"}), Block({})})},
        // A new macro lengthens the offset table: every entry moves.
        {"add a macro and assign it",
         Memory(ab, {Block({"m0", "m1"}), Block({}), Block({"m1"})}),
         Memory(abc, {Block({"m0", "m1", "m2"}), Block({}), Block({"m1"})})},
        {"swap two macros", Memory(ab, {Block({"m0", "m1"}), Block({}), Block({})}),
         Memory(ba, {Block({"m1", "m0"}), Block({}), Block({})})},
        // Alpha grows: Bravo, after it, moves; keys on Alpha play the new Alpha.
        {"lengthen a macro", Memory(ab, {Block({"m0", "m1"}), Block({"m1"}), Block({})}),
         Memory(aLong, {Block({"m0", "m1"}), Block({"m1"}), Block({})})},
        {"a key from a macro to a key and back",
         Memory(ab, {Block({"m0", "", "m1"}), Block({}), Block({})}),
         Memory(b, {Block({"", "m0", "off"}), Block({}), Block({})})},
        {"the first macros ever", Memory({}, {Block({}), Block({}), Block({})}),
         Memory(ab, {Block({"m0"}), Block({"m1"}), Block({})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSafeOrder(c.held, c.wanted);
    }
}

TEST(KeyMapPlan, SendsOnlyWhatDiffers) {
    const MacroList ab = {Macro(u"Alpha", 30), Macro(u"Bravo", 48)};
    const KeyMapMemory held = Memory(ab, {Block({"m0"}), Block({}), Block({})});
    EXPECT_TRUE(PlanKeyMapWrite(held, held, Block({}), kKeys).empty());

    // A key edit alone: one block, no image.
    KeyMapMemory wanted = held;
    wanted.blocks[1] = Block({"off"});
    const std::vector<KeyMapPart> parts = PlanKeyMapWrite(held, wanted, Block({}), kKeys);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].kind, KeyMapPart::Kind::Block);
    EXPECT_EQ(parts[0].profile, 1);

    // A macro whose entry stays where it was keeps its keys on it: nothing to take off first.
    const MacroList abc = {Macro(u"Alpha", 30), Macro(u"Bravo", 48), Macro(u"Charlie", 46)};
    const MacroList abd = {Macro(u"Alpha", 30), Macro(u"Bravo", 48), Macro(u"Delta", 32)};
    const KeyMapMemory before = Memory(abc, {Block({"m0", "m1"}), Block({}), Block({})});
    const KeyMapMemory after = Memory(abd, {Block({"m0", "m1"}), Block({}), Block({})});
    const std::vector<KeyMapPart> image = PlanKeyMapWrite(before, after, Block({}), kKeys);
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0].kind, KeyMapPart::Kind::Image);
}

TEST(KeyMapPlan, MacroEntriesAreReadWithinTheImageOnly) {
    const Bytes image = BuildMacroImage(MacroList{Macro(u"Alpha", 30)}, true);
    EXPECT_EQ(MacroEntrySpan(image, 0).offset, 18u);
    EXPECT_EQ(MacroEntrySpan(image, 1).length, 0u);  // no second macro
    Bytes cut(image.begin(), image.end() - 1);
    EXPECT_EQ(MacroEntrySpan(cut, 0).length, 0u);  // the entry runs past the end
    Bytes lying = image;
    lying[18] = 0xFF;  // an action count far beyond the image
    EXPECT_EQ(MacroEntrySpan(lying, 0).length, 0u);
    EXPECT_EQ(MacroEntrySpan(Bytes(16, 0), 0).length, 0u);  // no magic
}

}  // namespace
}  // namespace tarnix
