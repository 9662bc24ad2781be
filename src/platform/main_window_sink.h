// How threads and dialogs reach the main window: custom messages with a four-letter tag in
// wParam, sent (the caller waits for the window's answer) or posted (queued), the window's
// timers, and the tray icon's state. The Qt window implements these; tests record the calls.
#pragma once

#include <cstdint>

namespace tarnix {

// The keyboard was found and its default key block and status block were read.
inline constexpr unsigned kMsgKeyboardFound = 21586;
inline constexpr std::uint32_t kTagProf = 0x50524F46;  // 'PROF'
// The keyboard was lost (wParam 0).
inline constexpr unsigned kMsgKeyboardLost = 18259;
// Show the window: the first connection after start, or a second instance's hand-over.
inline constexpr unsigned kMsgOpen = 21328;
inline constexpr std::uint32_t kTagOpen = 0x4F50454E;  // 'OPEN'

// Timers the keyboard's own events set on the main window.
inline constexpr unsigned kTimerLightingReload = 1051;
inline constexpr unsigned kTimerKeyboardReset = 1053;

class MainWindowSink {
  public:
    virtual ~MainWindowSink() = default;
    // Runs the message on the window's thread and returns its result; the caller waits.
    virtual std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
    // Queues the message for the window's thread and returns at once.
    virtual void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual void SetTimer(unsigned timerId, unsigned periodMs) = 0;
    virtual void HideWindow() = 0;
};

// Icons of the tray: keyboard absent, present, and the indicator of the keyboard's event.
inline constexpr int kIconAbsent = 128;
inline constexpr int kIconPresent = 141;
inline constexpr int kIconIndicator = 142;

class TrayIconState {
  public:
    virtual ~TrayIconState() = default;
    // indicator: show kIconIndicator; else iconId != 0: show it and remember it as the normal
    // icon; else show the remembered normal icon.
    virtual void SetTrayIconState(bool indicator, int iconId) = 0;
};

}  // namespace tarnix
