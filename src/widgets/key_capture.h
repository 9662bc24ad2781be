// Key capture for the key assignment dialog and the macro recorder. While it runs, every key event
// of the program passes through it before any widget sees it, and the dialog holds the keyboard
// grab, so that keys such as the Windows keys and Menu reach the dialog and not the desktop. Each
// key event becomes a Keystroke named by KeyCodeFromVirtualKey, by way of the Windows virtual key
// and keystroke flags that the key tables know, and is handed to the dialog, which says whether
// it is swallowed.
#pragma once

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/key_code.h"

class QKeyEvent;

namespace tarnix {

struct Keystroke {
    KeyCode code = 0;
    bool released = false;
    bool autoRepeat = false;
    std::uint64_t time = 0;  // the window system's time stamp in ms; 0 where it gives none
    bool operator==(const Keystroke&) const = default;
};

// The keystroke of a key event (a press, a release or a shortcut check, which counts as a press),
// from its native scan code: the Linux input key code + 8, as X and Wayland deliver it. Nothing
// for a key that the key tables do not know.
std::optional<Keystroke> KeystrokeOf(const QKeyEvent& event);

// Shift+Escape: the key dialogs' way out that no capture takes.
bool IsCancelChord(const QKeyEvent& event);
// Shift+Enter: the key dialogs' OK by keyboard, which no capture takes either.
bool IsConfirmChord(const QKeyEvent& event);

class KeyCapture final : public QObject {
    Q_OBJECT

  public:
    // Called with each keystroke that is handed on; true swallows the key event.
    using Handler = std::function<bool(const Keystroke&)>;

    // `owner` is the dialog that holds the keyboard grab while the capture runs. Shift+Escape is
    // never captured: it calls `cancel` (after the key event), the dialog's keyboard way out
    // while every other key, Escape too, is taken as a key; Shift+Enter calls `confirm` so.
    KeyCapture(QWidget& owner, Handler handler, std::function<void()> cancel = {},
               std::function<void()> confirm = {});
    ~KeyCapture() override;

    KeyCapture(const KeyCapture&) = delete;
    KeyCapture& operator=(const KeyCapture&) = delete;

    // Start installs the filter and grabs the keyboard for the owner (best after the owner is
    // shown: a window that does not exist yet cannot grab); Stop undoes both. Both may be
    // called again at any time.
    void Start();
    void Stop();
    bool Active() const { return active_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& owner_;
    Handler handler_;
    std::function<void()> cancel_;
    std::function<void()> confirm_;
    bool active_ = false;
};

}  // namespace tarnix
