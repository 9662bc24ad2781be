// The macro page of the key assignment dialog, the macro editor: the working list of macros
// (add, rename by typing a name and committing it, delete), the current macro's cycle count and
// steps (delete, clear, move, edit a step's key, direction or delay in place), the recorder that
// turns keystrokes into steps, and the import and export of one macro as text. Nothing reaches the
// configuration until the dialog's OK takes WorkingList(). Where the desktop keeps its own
// shortcuts from the program (Wayland), the record button's tooltip says which keys those are.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QTableWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/file_choice.h"
#include "model/config_store.h"
#include "model/key_button_view.h"
#include "model/key_event_clock.h"
#include "model/macro_recorder.h"
#include "model/macro_working_list.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "platform/user_prompt.h"
#include "ui/skin/png_button.h"
#include "ui/skin/window_system.h"
#include "ui/text/language.h"

namespace tarnix {

struct Keystroke;

struct MacroPageServices {
    const Language& texts;
    UserPrompt& prompt;
    SettingsStore& settings;
    ConfigStore& store;
    FileChoice macroFiles;  // where a macro is imported from and exported to
};

class MacroPage : public QObject {
    Q_OBJECT

  public:
    static constexpr int kAdd = 1017;
    static constexpr int kDelete = 1018;
    static constexpr int kSteps = 1019;
    static constexpr int kRecord = 1020;
    static constexpr int kDeleteStep = 1021;
    static constexpr int kClearSteps = 1022;
    static constexpr int kTop = 1023;
    static constexpr int kUp = 1024;
    static constexpr int kDown = 1025;
    static constexpr int kBottom = 1026;
    static constexpr int kDelayMode = 1027;
    static constexpr int kCycles = 1125;
    static constexpr int kList = 1126;

    // `button` finds the dialog's skin buttons of the page (placed by the dialog).
    MacroPage(QWidget& dialog, MacroPageServices services, std::function<CPngButton*(int)> button);
    ~MacroPage() override;

    void Place(const CIniFile& layout);
    void SetTexts(int languageIndex);
    // The page's skin buttons in `style` with their texts and tooltips.
    void StyleButtons(CPngButton::TextStyle style, int languageIndex);
    void SetVisible(bool visible);
    // Whether the record button's tooltip adds the line about the keys the desktop keeps.
    void SetKeptKeysNote(bool shown) { keptKeysNoteShown_ = shown; }

    // The dialog opens: the working list from the configuration, the stored delay mode, the
    // cycle box at 1, no recording.
    void Open();
    // Selects the macro with `id`, or the first one when none has it (or `id` is 0).
    void SelectMacroWithId(std::uint32_t id);
    // The dialog's own commands for the page; false for any other command.
    bool HandleCommand(int command);
    // Ends an in-place edit of a step, keeping what was typed.
    void EndEdit();
    // The current macro saved, the list as it stands.
    MacroList WorkingList();
    bool Empty() const { return list_.Count() == 0; }
    std::uint16_t SelectedMacroId() const;
    std::uint8_t CycleCount() const;
    // The dialog closes: the recording stops, the lists empty, the name counter is committed
    // (OK) or restored (Cancel).
    void Close(bool ok);

    bool Recording() const { return recorder_ != nullptr; }
    void StartRecording();
    void StopRecording();
    // A keystroke while recording; true when it is swallowed.
    bool Record(const Keystroke& keystroke);
    // Takes back the recording's last step when it is a press of `code`; true when it did.
    bool TakeBackLastPressOf(KeyCode code);

    MacroWorkingList& List() { return list_; }
    QComboBox& ListBox() { return *listBox_; }
    QTableWidget& StepList() { return *steps_; }
    QLineEdit& CycleBox() { return *cycles_; }
    QLabel& CycleLabel() { return *cyclesLabel_; }
    QCheckBox& DelayModeBox() { return *delayMode_; }

  signals:
    void Edited();
    void RecordingChanged(bool recording);

  private:
    void Add();
    void Delete();
    // Renames the current macro (or creates one) with the name typed since the last commit.
    void CommitTypedName();
    void Rename(const QString& typed);
    void SelectIndex(int index);
    void ShowList();
    void ShowSteps();
    void ShowStep(int row);
    void StepButtonsFollow();
    void OnCyclesEdited(const QString& text);
    void ChangeDelayMode();
    void ClearSteps();
    void MoveStep(MacroActionList::Move move);
    void DeleteStep();
    void EditCell(int row, int column);
    void ImportMacro();
    void ExportMacro();
    void ShowMenu(const QPoint& at);
    std::string DelayModeEntry() const;
    // The record button's tooltip `tip`, with the line about the keys the desktop keeps.
    QString RecordTip(const QString& tip, int languageIndex) const;
    void Say(const std::string& text);
    void Changed();

    MacroPageServices services_;
    std::function<CPngButton*(int)> button_;
    MacroNameCounters counters_;  // outlive each opening: OK commits, Cancel restores
    MacroWorkingList list_{services_.texts, counters_};
    std::unique_ptr<MacroRecorder> recorder_;
    KeyEventClock eventClock_;  // the pauses of the running recording from the events' stamps
    RecordDelayMode delayModeValue_ = RecordDelayMode::Fixed;
    bool keptKeysNoteShown_ = OnWayland();
    bool showing_ = false;  // the page fills its controls: their change signals are its own
    std::optional<QString> typedName_;  // typed into the name box, not yet committed

    QComboBox* listBox_;
    QLabel* listLabel_;
    QTableWidget* steps_;
    QCheckBox* delayMode_;
    QLabel* delayLabel_;
    QLineEdit* cycles_;
    QLabel* cyclesLabel_;
};

}  // namespace tarnix
