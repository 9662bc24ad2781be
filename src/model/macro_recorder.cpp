#include "model/macro_recorder.h"

#include <algorithm>

#include "model/key_conversions.h"
#include "model/key_words.h"

namespace tarnix {
namespace {

constexpr KeyCode kLeftWindows = 347;
constexpr KeyCode kRightWindows = 348;
constexpr std::uint16_t kPress = 0;
constexpr std::uint16_t kRelease = 1;
constexpr std::chrono::milliseconds kFixedDelay{50};
// The press added before a release-only key's release.
constexpr std::chrono::milliseconds kAddedPressDelay{2};

bool IsWindowsKey(KeyCode code) {
    return code == kLeftWindows || code == kRightWindows;
}

}  // namespace

RecordDelayMode DelayModeFromStored(std::string_view stored) {
    return LeadingNumber(stored) == 1 ? RecordDelayMode::Measured : RecordDelayMode::Fixed;
}

MacroRecorder::MacroRecorder(MacroActionList& steps, RecordDelayMode mode,
                             std::chrono::milliseconds start)
    : steps_(steps), mode_(mode), lastTick_(start) {}

bool MacroRecorder::OnKeystroke(KeyCode code, bool released, bool autoRepeat,
                                std::chrono::milliseconds tick) {
    // The Windows keys never reach an application's own key handling, so they follow their own
    // rule: a press of the Windows key that is already down is a repeat, and any release ends
    // that.
    bool windowsRepeat = false;
    if (released) {
        lastWindowsKey_ = kNoKey;
    } else {
        windowsRepeat = code == lastWindowsKey_;
        if (IsWindowsKey(code)) lastWindowsKey_ = code;
    }
    if (IsWindowsKey(code)) {
        lastStep_.reset();
        if (!windowsRepeat && !autoRepeat) Record(code, released ? kRelease : kPress, tick);
        return true;
    }
    if (code == kNoKey || IsMediaKey(code)) return false;
    if (EndsARepeatPair(code, released, tick)) {
        TakeBackLastStep();
        return true;
    }
    lastStep_.reset();
    if (autoRepeat) return true;
    const std::optional<int> selectedBefore = steps_.Selection();
    const std::chrono::milliseconds lastTickBefore = lastTick_;
    const std::optional<int> row = Record(code, released ? kRelease : kPress, tick);
    if (row && !IsReleaseOnlyKey(code))
        lastStep_ = RecordedStep{code, released, tick, *row, selectedBefore, lastTickBefore};
    return true;
}

bool MacroRecorder::EndsARepeatPair(KeyCode code, bool released,
                                    std::chrono::milliseconds tick) const {
    return !released && lastStep_ && lastStep_->released && lastStep_->code == code &&
           lastStep_->tick == tick && steps_.Selection() == lastStep_->row;
}

bool MacroRecorder::TakeBackLastPressOf(KeyCode code) {
    if (!lastStep_ || lastStep_->released || lastStep_->code != code ||
        steps_.Selection() != lastStep_->row)
        return false;
    TakeBackLastStep();
    return true;
}

void MacroRecorder::TakeBackLastStep() {
    const RecordedStep step = *lastStep_;
    lastStep_.reset();
    // The row before took the step's pause when it was inserted and handed its own on to the
    // step: give it back.
    if (step.row > 0)
        steps_.SetDelay(step.row - 1, steps_.Rows()[static_cast<std::size_t>(step.row)].delay);
    steps_.DeleteSelected();
    steps_.Select(step.selectedBefore);
    lastTick_ = step.lastTickBefore;
}

std::optional<int> MacroRecorder::Record(KeyCode code, std::uint16_t direction,
                                         std::chrono::milliseconds tick) {
    if (IsReleaseOnlyKey(code)) {
        steps_.Insert({DelayOf(kAddedPressDelay), code, kPress}, true, false);
    }
    const std::optional<int> row =
        steps_.Insert({DelayOf(tick - lastTick_), code, direction}, true, false);
    lastTick_ = tick;
    return row;
}

std::uint32_t MacroRecorder::DelayOf(std::chrono::milliseconds pause) const {
    if (mode_ == RecordDelayMode::Fixed) pause = kFixedDelay;
    // A longer pause is what the editor and the macro text refuse, and from 40,960 ms on it
    // would wrap to a short one on the keyboard.
    return static_cast<std::uint32_t>(
        std::clamp<std::chrono::milliseconds::rep>(pause.count(), 0, kMaxEditedDelay));
}

}  // namespace tarnix
