// Turns the keystrokes of a recording into steps of the macro being edited.
//
// Contract with the capture layer, which owns the keyboard hooks: it hands every keystroke that
// reaches the program while a recording runs to OnKeystroke, already turned into a KeyCode
// (KeyCodeFromVirtualKey; 0 when it names no key), with its direction and whether it is an
// auto-repeat, and it lets the keystroke through to the system only when OnKeystroke returns
// false. Print Screen is a key the system reports only on its release: the capture layer drops
// Print Screen's press and hands on only its release, and the recorder adds the press (as for
// the other release-only keys, IsReleaseOnlyKey). The Windows keys (347, 348) are recorded in
// both directions and always swallowed, so the desktop does not open its menu.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/key_code.h"
#include "model/macro_action_list.h"

namespace tarnix {

enum class RecordDelayMode : std::uint8_t {
    Fixed = 0,     // every step is followed by a 50 ms pause
    Measured = 1,  // the real pauses between the keystrokes
};

// The delay mode kept in the settings (a decimal string): 1 is Measured, anything else Fixed.
// The dialog stores the mode back as 0 or 1, so a stray value is replaced.
RecordDelayMode DelayModeFromStored(std::string_view stored);

class MacroRecorder {
  public:
    // A recording into `steps` that starts at `start` (the first step's pause counts from it).
    // `steps` must outlive the recorder.
    MacroRecorder(MacroActionList& steps, RecordDelayMode mode, std::chrono::milliseconds start);

    void SetDelayMode(RecordDelayMode mode) { mode_ = mode; }

    // One keystroke at time `tick` (a steady clock in ms; KeyEventClock maps the window system's
    // event times onto it). Returns true when the keystroke is swallowed, false when it goes on
    // to the system: keys that name nothing (0) and media keys go on unrecorded, auto-repeats
    // (presses, and the releases that X11 sends between them) are swallowed unrecorded, and every
    // other keystroke is inserted after the selected step and becomes the selected one.
    // X11 repeats a held key as a release and a press at the same time, and the window system
    // does not always mark that pair as a repeat: a press of the key whose release was recorded
    // last, at that release's very time, takes the release back and is itself swallowed.
    [[nodiscard]] bool OnKeystroke(KeyCode code, bool released, bool autoRepeat,
                                   std::chrono::milliseconds tick);

    // Takes back the step recorded last when it is a press of `code` (the Shift that began the
    // dialog's Shift+Enter chord, say); true when it did.
    bool TakeBackLastPressOf(KeyCode code);

  private:
    // The step recorded last, while it may still be taken back.
    struct RecordedStep {
        KeyCode code = kNoKey;
        bool released = false;
        std::chrono::milliseconds tick{};
        int row = 0;
        std::optional<int> selectedBefore;
        std::chrono::milliseconds lastTickBefore{};
    };

    bool EndsARepeatPair(KeyCode code, bool released, std::chrono::milliseconds tick) const;
    void TakeBackLastStep();
    std::optional<int> Record(KeyCode code, std::uint16_t direction,
                              std::chrono::milliseconds tick);
    std::uint32_t DelayOf(std::chrono::milliseconds pause) const;

    MacroActionList& steps_;
    RecordDelayMode mode_;
    std::chrono::milliseconds lastTick_;
    KeyCode lastWindowsKey_ = kNoKey;  // the Windows key last pressed, until any key is released
    std::optional<RecordedStep> lastStep_;
};

}  // namespace tarnix
