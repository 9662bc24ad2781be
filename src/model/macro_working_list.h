// The macro editor's working list: copies of the configuration's macros that the key assignment
// dialog edits while it is open (add, rename, delete, the current macro's steps and cycle
// count). Nothing reaches the configuration until the dialog's OK hands Macros() to
// ReplaceMacroList.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/macro.h"
#include "model/macro_action_list.h"

namespace tarnix {

class TextLookup;

// The numbers of generated macro names ("MACRO_NEW_PREFIX" text + number). They outlive the
// dialog: the working counter counts while it is open, OK commits it and Cancel goes back to
// the committed one.
struct MacroNameCounters {
    int working = 0;
    int committed = 0;
};

// The cycle count a cycle box's text stands for: 1 to 255 as typed, a number of 0 or less
// (or no number at all) 1, a larger one 255.
std::uint8_t CycleCountFromText(std::string_view text);

class MacroWorkingList {
  public:
    enum class AddResult {
        Added,
        ListFull,  // 100 macros already: show "MACRO_ERR_MAX" formatted with kMaxMacros
    };
    // Asked before a macro is deleted (MacroInUseCheck); false keeps it. An empty function
    // lets every deletion go ahead.
    using MayDelete = std::function<bool(const MacroRecord&)>;

    // Both references must outlive the list.
    MacroWorkingList(const TextLookup& texts, MacroNameCounters& counters);

    // A copy of every stored macro in list order, new flag 0; no macro current. The working
    // name counter starts from the committed one.
    void Load(std::span<const MacroRecord> stored);

    // The entries in list order. The current macro's steps are in them as of the last
    // SaveCurrent (selecting, adding and deleting save them too).
    std::span<const MacroRecord> Macros() const { return macros_; }
    int Count() const { return static_cast<int>(macros_.size()); }
    std::optional<int> Current() const { return current_; }

    // The current macro's steps; empty while no macro is current.
    MacroActionList& Steps() { return steps_; }
    const MacroActionList& Steps() const { return steps_; }

    // A selection change: saves the current macro's steps, makes `index` current (nothing for
    // an index outside the list) and loads its steps.
    void Select(int index);
    // Writes the steps back into the current macro.
    void SaveCurrent();
    // The current macro's cycle count (from CycleCountFromText); nothing while none is current.
    void SetCycleCount(std::uint8_t cycles);

    // Appends a new macro and makes it current: the first free generated name (one that begins
    // no other name, compared without regard to case), the smallest free id 1..100, cycle
    // count 1, new flag 1, no steps. Adding to an empty list first sets both counters to 0.
    AddResult Add();

    // The name typed into the list's edit field for the current macro, without its control
    // characters; returns the name it now carries, which the field shows when it differs. A
    // text that is empty, begins with a space or begins another macro's name is replaced by the
    // next free generated name. Typed into an empty list it creates a macro (as Add does,
    // without resetting the counters); with macros but none current it changes nothing.
    std::u16string Rename(std::u16string_view typed);

    // Deletes the current macro when `mayDelete` allows it; the macro before it (the first,
    // when the first went) becomes current. True when it was deleted.
    bool RemoveCurrent(const MayDelete& mayDelete);

    // OK: the working name counter becomes the committed one. Cancel: the reverse.
    void CommitNameCounter();
    void RestoreNameCounter();

  private:
    std::u16string NextFreeName(std::optional<int> except);
    bool BeginsAnotherName(std::u16string_view text, std::optional<int> except) const;
    MacroRecord NewMacro(std::u16string_view name) const;
    void LoadCurrent();

    const TextLookup& texts_;
    MacroNameCounters& counters_;
    MacroList macros_;
    std::optional<int> current_;
    MacroActionList steps_;
};

}  // namespace tarnix
