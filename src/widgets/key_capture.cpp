#include "widgets/key_capture.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "model/key_conversions.h"
#include "model/linux_keystrokes.h"

namespace tarnix {

namespace {

// X and Wayland number keys as the Linux input code + 8.
constexpr quint32 kNativeScanCodeOffset = 8;
constexpr quint32 kLargestEvdevCode = 0xFFFF;
constexpr KeyCode kPrintScreen = 311;

bool IsKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride;
}

}  // namespace

std::optional<Keystroke> KeystrokeOf(const QKeyEvent& event) {
    const quint32 native = event.nativeScanCode();
    if (native < kNativeScanCodeOffset || native - kNativeScanCodeOffset > kLargestEvdevCode)
        return std::nullopt;
    const auto evdev = static_cast<std::uint16_t>(native - kNativeScanCodeOffset);
    const std::optional<WindowsKeystroke> windows = KeystrokeFromEvdev(evdev);
    if (!windows) return std::nullopt;
    const KeyCode code = KeyCodeFromVirtualKey(windows->virtualKey, windows->flags);
    if (code == kNoKey) return std::nullopt;
    return Keystroke{code, event.type() == QEvent::KeyRelease, event.isAutoRepeat(),
                     event.timestamp()};
}

bool IsCancelChord(const QKeyEvent& event) {
    return event.key() == Qt::Key_Escape && (event.modifiers() & Qt::ShiftModifier) != 0;
}

bool IsConfirmChord(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return enter && (event.modifiers() & Qt::ShiftModifier) != 0;
}

KeyCapture::KeyCapture(QWidget& owner, Handler handler, std::function<void()> cancel,
                       std::function<void()> confirm)
    : owner_(owner),
      handler_(std::move(handler)),
      cancel_(std::move(cancel)),
      confirm_(std::move(confirm)) {}

KeyCapture::~KeyCapture() {
    Stop();
}

void KeyCapture::Start() {
    if (active_) return;
    active_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    // Where the platform cannot grab, Qt still sends the keys to the owner and the filter alone
    // does the work: offscreen, and Wayland, where Qt 6.4 asks the compositor for no grab (it
    // does not use the keyboard-shortcuts-inhibit protocol), so the compositor's own shortcuts
    // never arrive; the key page and the recorder say so there.
    owner_.grabKeyboard();
}

void KeyCapture::Stop() {
    if (!active_) return;
    active_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    if (QWidget::keyboardGrabber() == &owner_) owner_.releaseKeyboard();
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
    // A key event of the window system reaches a window first and is passed from there to the
    // widget with the focus (or the grab), through this filter again: it is taken at the window
    // only, so that each keystroke is handed on once.
    if (!IsKeyEvent(event->type()) || !watched->isWindowType()) return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    const bool cancel = cancel_ && IsCancelChord(key);
    const bool confirm = confirm_ && IsConfirmChord(key);
    if (cancel || confirm) {
        key.accept();
        // Queued: the dialog closes and stops this capture once the event is done with.
        if (event->type() == QEvent::KeyPress)
            QMetaObject::invokeMethod(this, cancel ? cancel_ : confirm_, Qt::QueuedConnection);
        return true;
    }
    const std::optional<Keystroke> keystroke = KeystrokeOf(key);
    // Unknown keys and media keys do what they always do.
    if (!keystroke || IsMediaKey(keystroke->code)) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut takes the key before its press arrives here.
        key.accept();
        return true;
    }
    // Print Screen counts on its release only, as the editors know it; its press is dropped.
    if (keystroke->code == kPrintScreen && !keystroke->released) return true;
    return handler_(*keystroke);
}

}  // namespace tarnix
