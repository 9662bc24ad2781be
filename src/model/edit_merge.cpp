#include "model/edit_merge.h"

#include <algorithm>
#include <map>

namespace tarnix {
namespace {

// Layers 0-2 are the profiles; layer 3 belongs to none and is carried from the working copy.
constexpr std::size_t kProfileRecords = 3 * static_cast<std::size_t>(kLayerRecordCount);

const MacroRecord* WithId(const MacroList& macros, std::uint32_t id) {
    const auto found = std::find_if(macros.begin(), macros.end(),
                                    [&](const MacroRecord& m) { return m.id == id; });
    return found == macros.end() ? nullptr : &*found;
}

MacroList::iterator Like(MacroList& macros, const MacroRecord& macro) {
    return std::find_if(macros.begin(), macros.end(),
                        [&](const MacroRecord& m) { return SameMacro(m, macro); });
}

// The smallest id no macro of `macros` has, and, while there is one, none of `reserved` had:
// keys of the other program that played a macro removed here must not come to play a new one.
std::uint16_t FreeId(const MacroList& macros, const MacroList& reserved) {
    for (const bool avoidReserved : {true, false}) {
        for (std::uint16_t id = 1; id <= kMaxMacros; ++id) {
            if (WithId(macros, id) == nullptr && !(avoidReserved && WithId(reserved, id)))
                return id;
        }
    }
    return 0;
}

bool RecordEdited(const KeyboardConfig& baseline, const KeyboardConfig& working, std::size_t k) {
    const KeyAssignment& before = baseline.Table()[k];
    const KeyAssignment& after = working.Table()[k];
    return before.type != after.type || before.value != after.value ||
           baseline.texts[k].text != working.texts[k].text;
}

struct MacroMerge {
    std::map<std::uint32_t, std::uint32_t> idOf;    // working id -> merged id (0: gone)
    std::map<std::uint32_t, std::uint32_t> foundAt;  // baseline id -> its id in `current`
};

// The user's macro changes replayed on `merged`'s list. An edit that kept the macro's name is
// made in place; one that renamed it may be a deletion and a new macro that took its id, so
// it is replayed as that: keys on the old macro do not move to one nobody gave them.
MacroMerge MergeMacros(const MacroList& baseline, const MacroList& working, MacroList& merged) {
    MacroMerge result;
    const MacroList current = merged;
    const auto append = [&](const MacroRecord& macro) {
        if (merged.size() >= kMaxMacros) return std::uint32_t{0};
        const std::uint16_t id = FreeId(merged, current);
        merged.push_back(macro);
        merged.back().id = id;
        return std::uint32_t{merged.back().id};
    };
    for (const MacroRecord& before : baseline) {
        const MacroRecord* after = WithId(working, before.id);
        auto there = Like(merged, before);
        result.foundAt[before.id] = there == merged.end() ? 0 : there->id;
        if (after != nullptr && SameMacro(*after, before)) {  // untouched: where it is now
            result.idOf[after->id] = result.foundAt[before.id];
        } else if (after != nullptr && there != merged.end() && after->Name() == before.Name()) {
            const std::uint16_t id = there->id;  // edited in place
            *there = *after;
            there->id = id;
            result.idOf[after->id] = id;
        } else {
            if (there != merged.end()) merged.erase(there);
            if (after != nullptr) result.idOf[after->id] = append(*after);
        }
    }
    for (const MacroRecord& added : working) {
        if (WithId(baseline, added.id) == nullptr) result.idOf[added.id] = append(added);
    }
    for (MacroRecord& macro : merged)
        macro.newFlag = 0;
    return result;
}

std::uint32_t Lookup(const std::map<std::uint32_t, std::uint32_t>& map, std::uint32_t key) {
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second;
}

}  // namespace

bool SameMacro(const MacroRecord& a, const MacroRecord& b) {
    const std::span<const MacroAction> x = a.Actions();
    const std::span<const MacroAction> y = b.Actions();
    return a.Name() == b.Name() && a.cycleCount == b.cycleCount &&
           std::equal(x.begin(), x.end(), y.begin(), y.end());
}

std::unique_ptr<KeyboardConfig> KeepBoth(const KeyboardConfig& baseline,
                                         const KeyboardConfig& working,
                                         const KeyboardConfig& current) {
    auto merged = std::make_unique<KeyboardConfig>(current);
    const MacroMerge macros = MergeMacros(baseline.macros, working.macros, merged->macros);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kAssignmentRecords); ++k) {
        KeyAssignment& record = merged->Table()[k];
        if (k >= kProfileRecords || RecordEdited(baseline, working, k)) {
            record = working.Table()[k];
            if (record.type == AssignMacro) record.value = Lookup(macros.idOf, record.value);
            merged->texts[k] = working.texts[k];
            continue;
        }
        // A key both left on the same macro plays the user's version of it.
        const KeyAssignment& before = baseline.Table()[k];
        if (record.type == AssignMacro && before.type == AssignMacro &&
            Lookup(macros.foundAt, before.value) == record.value) {
            record.value = Lookup(macros.idOf, before.value);
        }
    }
    // A key that plays a macro the merged list no longer has plays nothing the user chose.
    for (KeyAssignment& record : merged->Table()) {
        if (record.type == AssignMacro && WithId(merged->macros, record.value) == nullptr) {
            record.type = AssignDefault;
            record.value = 0;
        }
    }
    return merged;
}

}  // namespace tarnix
