/*
 * Keeps an editable copy of the macros, in which one entry may be current. The steps of that entry
 * live in a separate buffer, steps_, while they are edited. Select and Add therefore write the
 * buffer back before the index moves and load it afterwards, and a caller must run SaveCurrent
 * before it reads Macros(), or the latest steps are absent. Generated names draw their numbers
 * from counters owned by the caller, so committing or restoring them belongs to closing the
 * editor.
 */
#include "model/macro_working_list.h"

#include <algorithm>

#include "model/key_words.h"
#include "platform/text_encoding.h"
#include "ui/text/text_lookup.h"

namespace tarnix {
namespace {

constexpr std::size_t kTypedNameUnits = 259;  // what the list's edit field hands over
constexpr int kMinCycles = 1;
constexpr int kMaxCycles = 255;

// Lower case for the letters of the alphabets the language files use (Latin, Greek, Cyrillic);
// every other unit stays.
char16_t FoldCase(char16_t unit) {
    // U+00D7 lies inside the Latin range but is the multiplication sign, so it must not be
    // shifted.
    const bool latin =
        (unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7);
    const bool greek = unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2;
    const bool cyrillic = unit >= 0x410 && unit <= 0x42F;
    if (latin || greek || cyrillic) return static_cast<char16_t>(unit + 0x20);
    // These Cyrillic capitals sit 0x50 below their small letters: U+0401 becomes U+0451.
    if (unit >= 0x400 && unit <= 0x40F) return static_cast<char16_t>(unit + 0x50);
    return unit;
}

bool BeginsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    // The length test must come first, since std::equal reads as many units of text as prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char16_t a, char16_t b) { return FoldCase(a) == FoldCase(b); });
}

// Gaps are filled first: with ids 1, 2 and 4 taken, the result is 3.
std::uint16_t SmallestFreeId(std::span<const MacroRecord> macros) {
    for (std::uint16_t id = 1; id <= kMaxMacros; ++id) {
        if (std::none_of(macros.begin(), macros.end(),
                         [&](const MacroRecord& macro) { return macro.id == id; })) {
            return id;
        }
    }
    return 0;  // only with 100 macros, which Add refuses first
}

}  // namespace

std::uint8_t CycleCountFromText(std::string_view text) {
    // Clamping happens before the narrowing cast, so 300 gives 255 and not the 44 that its low
    // byte holds.
    return static_cast<std::uint8_t>(
        std::clamp<long long>(LeadingNumber(text), kMinCycles, kMaxCycles));
}

MacroWorkingList::MacroWorkingList(const TextLookup& texts, MacroNameCounters& counters)
    : texts_(texts), counters_(counters) {}

void MacroWorkingList::Load(std::span<const MacroRecord> stored) {
    macros_.assign(stored.begin(), stored.end());
    for (MacroRecord& macro : macros_)
        macro.newFlag = 0;
    // Numbers that an earlier session used without committing become available again.
    counters_.working = counters_.committed;
    current_.reset();
    steps_.Clear();
}

void MacroWorkingList::Select(int index) {
    // Must run while current_ still names the entry the steps belong to; after the change they
    // would overwrite another macro.
    SaveCurrent();
    current_ = index >= 0 && index < Count() ? std::optional(index) : std::nullopt;
    LoadCurrent();
}

void MacroWorkingList::SaveCurrent() {
    if (current_) steps_.SaveInto(macros_[static_cast<std::size_t>(*current_)]);
}

void MacroWorkingList::SetCycleCount(std::uint8_t cycles) {
    if (current_) macros_[static_cast<std::size_t>(*current_)].cycleCount = cycles;
}

MacroWorkingList::AddResult MacroWorkingList::Add() {
    if (Count() >= kMaxMacros) return AddResult::ListFull;
    // NextFreeName increments before use, so the first macro in an emptied list gets number 1.
    if (macros_.empty()) counters_ = {};
    MacroRecord macro = NewMacro(NextFreeName(std::nullopt));
    SaveCurrent();
    macros_.push_back(std::move(macro));
    current_ = Count() - 1;
    LoadCurrent();
    return AddResult::Added;
}

std::u16string MacroWorkingList::Rename(std::u16string_view typedText) {
    // Control characters (a pasted line break, a tab) have no place in a name.
    std::u16string kept;
    // The cut comes before the filter, so dropped control characters count towards the 259 units.
    for (char16_t unit : typedText.substr(0, kTypedNameUnits)) {
        if (unit >= u' ' && unit != u'\x7F') kept.push_back(unit);
    }
    const std::u16string_view typed = kept;
    const bool usable = !typed.empty() && typed.front() != u' ';
    if (macros_.empty()) {
        macros_.push_back(NewMacro(usable ? std::u16string(typed) : NextFreeName(std::nullopt)));
        current_ = 0;
        LoadCurrent();
        return std::u16string(macros_.front().Name());
    }
    if (!current_) return std::u16string(typed);
    MacroRecord& macro = macros_[static_cast<std::size_t>(*current_)];
    // The current entry is left out of the comparison, so a macro may keep its own name. The test
    // runs one way: beside "Combo", the text "com" is replaced but "Combo 2" is accepted. The
    // counter advances only when a name has to be generated.
    macro.SetName(usable && !BeginsAnotherName(typed, current_) ? std::u16string(typed)
                                                                : NextFreeName(current_));
    return std::u16string(macro.Name());
}

bool MacroWorkingList::RemoveCurrent(const MayDelete& mayDelete) {
    if (!current_) return false;
    if (mayDelete && !mayDelete(macros_[static_cast<std::size_t>(*current_)])) return false;
    macros_.erase(macros_.begin() + *current_);
    // Deleting index 2 selects 1; deleting index 0 selects the entry that moved up into its place.
    current_ = macros_.empty() ? std::nullopt : std::optional(std::max(*current_ - 1, 0));
    // steps_ still holds the deleted macro's steps here, so saving before this load would put them
    // into a neighbour.
    LoadCurrent();
    return true;
}

void MacroWorkingList::CommitNameCounter() {
    counters_.committed = counters_.working;
}

void MacroWorkingList::RestoreNameCounter() {
    counters_.working = counters_.committed;
}

// Counts on until "prefix + number" begins no other entry's name. That ends: a name of at most
// 249 characters begins with only a few such candidates.
std::u16string MacroWorkingList::NextFreeName(std::optional<int> except) {
    const std::u16string prefix = Utf8ToUtf16(texts_.Text("MACRO_NEW_PREFIX"));
    while (true) {
        // The counter keeps the last number tried. From 0, with prefix + "12" as the sole entry, 1
        // is skipped because it begins that name, and 2 is returned.
        ++counters_.working;
        const std::u16string name = prefix + Utf8ToUtf16(std::to_string(counters_.working));
        if (!BeginsAnotherName(name, except)) return name;
    }
}

bool MacroWorkingList::BeginsAnotherName(std::u16string_view text,
                                         std::optional<int> except) const {
    for (int i = 0; i < Count(); ++i) {
        // An empty except is unequal to every index, so then no entry is skipped.
        if (i != except &&
            BeginsWithIgnoringCase(macros_[static_cast<std::size_t>(i)].Name(), text))
            return true;
    }
    return false;
}

MacroRecord MacroWorkingList::NewMacro(std::u16string_view name) const {
    MacroRecord macro;
    macro.SetName(name);
    macro.cycleCount = 1;
    macro.newFlag = 1;
    // The id is searched before the caller appends the record, whose own id therefore cannot get
    // in the way.
    macro.id = SmallestFreeId(macros_);
    return macro;
}

void MacroWorkingList::LoadCurrent() {
    if (current_) {
        steps_.Load(macros_[static_cast<std::size_t>(*current_)]);
    } else {
        steps_.Clear();
    }
}

}  // namespace tarnix
