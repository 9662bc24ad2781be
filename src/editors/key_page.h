// The key page of the key assignment dialog: a key taken from the keyboard (keyboard mode) or a
// mouse button or wheel step (mouse mode). While the page shows, keystrokes are captured: in
// keyboard mode a key's first press (or Print Screen, which arrives as its release) becomes the
// captured key; the Windows and Menu keys are captured in both directions whatever the mode.
// Where the desktop keeps its own shortcuts from the program (Wayland), a line under the mouse
// list says so.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <array>

#include "model/key_code.h"
#include "platform/ini_file.h"
#include "ui/text/language.h"

namespace tarnix {

struct Keystroke;

class KeyPage : public QObject {
    Q_OBJECT

  public:
    static constexpr int kKeyBox = 1127;
    static constexpr int kKeyboardChoice = 1185;
    static constexpr int kMouseChoice = 1186;
    static constexpr int kKeyboardLabel = 1134;
    static constexpr int kMouseLabel = 1135;
    static constexpr int kMouseList = 1187;
    static constexpr int kPageLabel = 1201;

    KeyPage(QWidget& dialog, const Language& texts);

    void Place(const CIniFile& layout);
    void SetTexts(int languageIndex);
    void SetVisible(bool visible);
    // Whether the line about the keys the desktop keeps shows with the page (on Wayland).
    void SetKeptKeysNote(bool shown);
    // As the dialog opens: nothing captured, an empty key box, keyboard mode.
    void Reset();
    // The record's value as the captured code, when the dialog opens on the key page.
    void SetCaptured(KeyCode code) { captured_ = code; }
    // The page comes into view. For a key assignment the captured code decides the mode: a
    // mouse code chooses mouse mode and its row, 0 keyboard mode with an empty key box, any
    // other key keyboard mode showing its name. Other pages show in keyboard mode.
    void Show(bool keyAssignment);
    // `code` as the captured key, named in the key box (0: none).
    void ShowCaptured(KeyCode code);
    // Clear: no key, keyboard mode.
    void Clear();

    // A keystroke while the page shows; true when it was captured (the caller then changes the
    // page to the key page and counts the edit). The keystroke is swallowed either way.
    bool Capture(const Keystroke& keystroke);

    KeyCode CapturedCode() const { return captured_; }
    bool MouseMode() const { return mouseMode_; }
    int MouseRow() const { return mouseList_->currentIndex(); }
    QLineEdit& KeyBox() { return *keyBox_; }
    QComboBox& MouseList() { return *mouseList_; }
    QCheckBox& KeyboardChoice() { return *keyboardChoice_; }
    QCheckBox& MouseChoiceBox() { return *mouseChoice_; }
    QLabel& KeptKeysNote() { return *keptKeysNote_; }

  signals:
    // The user chose the other mode.
    void Edited();

  private:
    void SetMouseMode(bool mouse);
    // The key box shows the name of `code`, or nothing for 0.
    void ShowInBox(KeyCode code);

    const Language& texts_;
    QLineEdit* keyBox_;
    QCheckBox* keyboardChoice_;
    QCheckBox* mouseChoice_;
    QLabel* keyboardLabel_;
    QLabel* mouseLabel_;
    QComboBox* mouseList_;
    QLabel* pageLabel_;
    QLabel* keptKeysNote_;
    bool keptKeysNoteShown_ = false;
    bool visible_ = false;
    KeyCode captured_ = 0;
    KeyCode shown_ = 0;  // the key the key box names
    bool mouseMode_ = false;
};

}  // namespace tarnix
