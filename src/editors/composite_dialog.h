// The key assignment dialog: what one key or G-key does in the active profile. Four pages, chosen
// by tab buttons: the key page (another key, a mouse button or a wheel step), the macro page
// (a macro played a number of times; the macro editor and its recorder), the multimedia page
// and the function page. Clear returns the key to its default. OK writes the key's record into
// the working configuration, describes the keys anew and counts a change; Cancel drops the edits.
// Opened for G9 (or the main window's macro button) only the macro page is usable, and G9 plays
// the chosen macro only while "play on G9" is ticked: opening the macros to look or to record
// changes no key.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRect>
#include <memory>
#include <optional>

#include "app/dialog_services.h"
#include "app/file_choice.h"
#include "editors/key_page.h"
#include "editors/macro_page.h"
#include "model/assignment_edit.h"
#include "model/key_assignment.h"
#include "model/key_button_view.h"
#include "platform/settings_store.h"
#include "platform/user_prompt.h"
#include "ui/skin/skinned_dialog.h"

namespace tarnix {

class KeyCapture;
struct Keystroke;

struct CompositeTarget {
    int recordIndex = 0;  // the key's record in a layer: its key index, or 256 + G-key slot
    int controlId = 0;    // the main window's button that was clicked
    bool macroOnly = false;
    QRect keyOnScreen;  // that button, in screen coordinates
};

// Where the dialog opens next to a key (where the platform lets a window place itself, X11):
// right of and below it when that fits on the screen, else right and above, left and below,
// left and above; when no corner fits, right of, left of, below or above the key, moved along
// that side to stay on the screen; right and below when nothing fits.
QPoint DialogPlaceNextTo(const QRect& key, const QSize& dialog, const QRect& screen);

class Tarnix_DlgComposite : public CSkinnedDialog {
    Q_OBJECT

  public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kKeyTab = 1028;
    static constexpr int kMacroTab = 1029;
    static constexpr int kMediaTab = 1030;
    static constexpr int kFunctionTab = 1031;
    static constexpr int kClear = 1032;
    static constexpr int kPagePicture = 1033;
    static constexpr int kTitle = 1131;
    static constexpr int kOnScreenKeyboard = 1132;
    static constexpr int kMediaList = 1128;
    static constexpr int kFunctionList = 1129;
    static constexpr int kHeading = 1199;

    // `buttons` is the main window's view of the key buttons and of Apply; `macroFiles` chooses
    // the files a macro is imported from and exported to.
    Tarnix_DlgComposite(const DialogServices& services, KeyButtonView& buttons,
                        SettingsStore& settings, UserPrompt& prompt, FileChoice macroFiles);
    ~Tarnix_DlgComposite() override;

    // Opens the dialog modally for `target`; returns how it closed (1 OK, 2 Cancel).
    int Open(const CompositeTarget& target);
    // The key the next opening edits (Open sets it too).
    void SetTarget(const CompositeTarget& target) { target_ = target; }
    bool IsOpen() const { return openCount_ > 0; }
    void HandleCommand(int command) override;

    // The page being edited: an AssignmentType (0, 2, 4, 7, 8, or another type the record had).
    int Page() const { return page_; }
    const CompositeTarget& Target() const { return target_; }
    KeyPage& Keys() { return *keyPage_; }
    MacroPage& Macros() { return *macroPage_; }
    QComboBox& MediaList() { return *mediaList_; }
    QComboBox& FunctionList() { return *functionList_; }
    // Macro-only mode: whether OK makes G9 play the selected macro.
    QCheckBox& PlayOnKeyBox() { return *playOnKey_; }
    // The keystrokes the dialog takes while the key page shows or a recording runs.
    KeyCapture& Capture() { return *capture_; }
    // Whether the key page and the recorder say which keys the desktop keeps for itself; on
    // Wayland from the start, where no keyboard grab takes them from the compositor.
    void SetKeptKeysNote(bool shown);

  signals:
    // The dialog closed; the main window's button `controlId` takes its normal looks again.
    void Closed(int controlId);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Keystrokes are captured only while the dialog shows.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;

  private:
    void PlaceControls() override;
    void SetOwnTexts(int languageIndex) override;
    void OnOpen() override;
    void EnterMacroOnlyMode();
    void ShowPage(int page, bool initial);
    void ShowControlsOf(int page);
    void PressTab(int tab);
    void Clear();
    // OK by keyboard (Shift+Enter).
    void Confirm();
    // Commits the pages' edits to the profile the dialog was opened for; false (nothing
    // committed) when a load or restore replaced the configuration it copied.
    [[nodiscard]] bool ApplyEdits();
    // The record OK writes for the pages' `state`; none in macro-only mode when "play on G9"
    // is not ticked and the key played no macro.
    std::optional<KeyAssignment> RecordToStore(AssignmentEditState state) const;
    bool OnKeystroke(const Keystroke& keystroke);
    void UpdateCapture();
    void Position();
    void OpenOnScreenKeyboard();
    void StyleButtonTexts(int languageIndex);

    const AppPaths& paths_;
    KeyboardSession& session_;
    KeyButtonView& buttons_;
    UserPrompt& prompt_;
    CompositeTarget target_;
    int page_ = 0;
    std::uint32_t recordValue_ = 0;
    int profile_ = 0;               // the profile whose key is edited
    std::uint64_t generation_ = 0;  // the configuration the copies were taken from
    bool modified_ = false;
    bool macroPageVisited_ = false;
    int openCount_ = 0;
    qint64 keyboardPid_ = 0;  // the on-screen keyboard started last

    KeyPage* keyPage_ = nullptr;
    MacroPage* macroPage_ = nullptr;
    QComboBox* mediaList_ = nullptr;
    QComboBox* functionList_ = nullptr;
    QLabel* mediaLabel_ = nullptr;
    QLabel* functionLabel_ = nullptr;
    QLabel* heading_ = nullptr;
    QCheckBox* playOnKey_ = nullptr;
    bool keyPlayedMacro_ = false;  // the key's record was a macro when the dialog opened
    // What the key page held before it captured a Shift, which may be the start of a chord.
    struct ShiftUndo {
        KeyCode captured = 0;
        int page = 0;
        bool modified = false;
    };
    std::optional<ShiftUndo> beforeShift_;
    std::unique_ptr<KeyCapture> capture_;
};

}  // namespace tarnix
