// The main window: the keyboard picture, the profile buttons, Apply and the window's commands,
// behind the tray icon. It asks the keyboard session for every read and write and decides what
// the user sees; the device threads reach it through its message sink.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/file_choice.h"
#include "app/keyboard_session.h"
#include "app/qt_translations.h"
#include "app/tray_wiring.h"
#include "app/window_sink.h"
#include "editors/lighting_page.h"
#include "model/key_button_view.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "ui/skin/base_dialog.h"
#include "ui/skin/skin_buttons.h"
#include "ui/text/language.h"
#include "widgets/busy_picture.h"
#include "widgets/keyboard_picture.h"
#include "widgets/lighting_panel.h"

namespace tarnix {

// Messages of the window beyond those the device threads send.
inline constexpr unsigned kMsgInit = 19790;
inline constexpr std::uint32_t kTagInit = 0x494E4954;  // 'INIT'
inline constexpr unsigned kMsgKill = 19787;
inline constexpr std::uint32_t kTagKill = 0x4C4C494B;  // 'KILL'
inline constexpr unsigned kMsgGKeyLooks = 20549;
inline constexpr std::uint32_t kTagDel = 0x004C4544;  // 'DEL'
inline constexpr unsigned kMsgLangChange = 20545;
inline constexpr std::uint32_t kTagLang = 0x4C414E47;  // 'LANG'

struct MainWindowServices {
    const AppPaths& paths;
    SettingsStore& settings;
    Language& language;
    UserPrompt& prompt;
    KeyboardAccess keyboard;
    std::string dataFolder;  // the per-user data folder, ending with '/'
    bool startQuietly = false;
    // An Apply runs when the system clock is set. Tests turn it off: a virtual machine's clock
    // may be set under them at any moment, and the Apply would write what they did not ask.
    bool applyOnClockSet = true;
    FileChoice fileChoice = FileChoice::ArchiveDialogs();
    FileChoice updaterChoice = FileChoice::UpdaterDialogs();
    FileChoice macroChoice = FileChoice::MacroDialogs();
    // Ends the program at once when the user declines a needed firmware update.
    std::function<void()> endProgram = [] { std::exit(0); };
};

class ClockSetWatch;
class Tarnix_DlgComposite;
class CTarnix_DlgProfile;
class CTarnix_DlgUpdate;

class CTarnixDlg : public CBaseDialog, public KeyButtonView {
    Q_OBJECT

  public:
    explicit CTarnixDlg(MainWindowServices services);
    ~CTarnixDlg() override;

    // Skin, controls, device threads, tray; false when the skin could not be applied.
    bool OnInitDialog();
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void HandleCommand(int command);
    // Another program of this user (tarnixctl) wrote to the keyboard: the window shows what the
    // keyboard now holds, or, with changes of its own pending, asks before its next Apply
    // writes them over the other change.
    void KeyboardChangedElsewhere();

    bool Initialised() const { return initialised_; }
    // The window's own button of `id` (not the keyboard picture's or the lighting panel's).
    CPngButton* Button(int id) const { return buttons_.Find(id); }
    KeyboardPicture& Keyboard() { return keyboard_; }
    LightingPanel& Lighting() { return lighting_; }
    LightingPage& LightingView() { return *lightingPage_; }
    KeyboardSession& Session() { return session_; }
    QtWindowSink& Sink() { return sink_; }
    CTrayIcon& Tray() { return tray_.Icon(); }
    CTarnix_DlgProfile& ProfileManager() { return *profileManager_; }
    CTarnix_DlgUpdate& UpdateDialog() { return *updateDialog_; }
    Tarnix_DlgComposite& AssignmentDialog() { return *assignment_; }
    QComboBox& LanguageList() { return *languages_; }
    // The About box while it is open.
    QDialog* About() const { return about_; }

    // KeyButtonView: the assignments are the keyboard picture's, Apply is the window's.
    void ShowAssignment(int controlId, const ButtonDescription& description) override;
    void SetPendingChanges(bool pending) override;

  signals:
    // The exit procedure has run; the program ends.
    void Exited();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The lighting preview runs only while the window shows its keys: not in the tray, not
    // minimised.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    // A right click on the window offers the help and the About box.
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void FreeStateSurfaces();
    void PlaceControls();
    void PlaceLightingControls();
    CPngButton* AddButton(int id);
    void StartTimer(unsigned timerId, unsigned periodMs);
    void OnTimer(unsigned timerId);
    void SetTexts(int languageIndex);
    void FillLanguageList();

    void Open();
    // A load of the keyboard's configuration ended: the profile menu follows, and a read that
    // failed is told.
    void Loaded(bool read);
    void ReportSetAsideFiles();
    // The keyboard arrived: its configuration is loaded, or, with changes not yet applied, the
    // user is asked whether to write them or discard them.
    void Refresh();
    void KeepOrDiscardChangesOnReturn();
    void KeyboardLost();
    // Says that the keyboard left and whether unapplied changes are kept: in a notification
    // now, or in a message when it comes back.
    void TellKeyboardLeft();
    // The keyboard is back: the window that was open when it left opens again.
    void ReopenAfterReturn();
    void Apply();
    // What the window does once an Apply ended: asks when another program changed the keyboard
    // first, says so when another kept it busy.
    void Applied(const ApplyResult& result);
    bool SwitchProfile(int profile);
    // Before the keyboard's configuration is switched or reloaded over changes not yet applied:
    // the user says whether they are written first (Yes) or discarded (No).
    // Asks whether changes not yet applied are written or discarded before the shown profile
    // changes; false when the user cancels: the changes stay and nothing is switched.
    [[nodiscard]] bool ApplyOrDiscardChanges();
    // True when nothing waits to be applied, or the user settled it (written or discarded).
    [[nodiscard]] bool SettleChangesBeforeSwitching();
    bool ChangesWaiting() const;
    void OfferFirmwareUpdate();
    void Exit();
    void BackupRestoreMenu();
    void AddHelpAndAbout(QMenu& menu);
    void Restore();
    void Backup();
    void ProfileButton(int profile);
    void SelectProfileButton(int profile);
    // The profile buttons, the lighting page, the keys shown and the profile menu follow the
    // profile the keyboard runs, as the session last found it.
    void FollowShownProfile();
    // The keyboard switched profiles on its own (its profile event): the window follows it and
    // reloads the lighting.
    void KeyboardSwitchedProfile();
    // Runs `retry` once every job queued so far has ended, if the keyboard is still there: for
    // what must not act on a configuration that a queued write, load or restore changes.
    void RetryAfterQueuedJobs(std::function<void()> retry);
    void RebuildProfileMenu();
    void ShowProfileMenu();
    void OpenHelp();
    void CheckFirmwareVersion();
    void ShowAbout();
    void RefreshGKeyLooks();
    void Default();
    void KeyboardReset();
    // Opens the key assignment dialog for the key the picture (or the macro button) asked for.
    void EditAssignment(int controlId, int recordIndex, bool macroOnly);
    // Undoes (or redoes) the last edit of the assignments and macros since Apply.
    void TakeBackEdit(bool redo);

    MainWindowServices services_;
    QtWindowSink sink_;
    TrayWiring tray_;
    KeyboardSession session_;
    std::unique_ptr<CTarnix_DlgProfile> profileManager_;
    std::unique_ptr<CTarnix_DlgUpdate> updateDialog_;
    std::unique_ptr<Tarnix_DlgComposite> assignment_;
    QPointer<QDialog> about_;
    QString webLink_;  // SCREEN/Link of the layout file
    ClockSetWatch* clock_ = nullptr;

    MainSurfaces surfaces_;
    SkinButtons buttons_{[this](int id) { HandleCommand(id); }};
    KeyboardPicture keyboard_{*this, services_.settings};
    LightingPanel lighting_{*this};  // placed; the lighting page drives it
    // Each is placed, labelled, offered commands and told of the keyboard with the window.
    const std::array<WindowPart*, 2> parts_{&keyboard_, &lighting_};
    std::unique_ptr<LightingPage> lightingPage_;
    BusyPicture* busy_ = nullptr;
    QComboBox* languages_ = nullptr;
    QMenu profileMenu_;
    std::map<unsigned, QTimer*> timers_;

    bool initialised_ = false;
    bool askingToSwitch_ = false;
    bool askingToKeepChanges_ = false;
    bool changedElsewhere_ = false;  // since the pending changes were made
    bool editWaiting_ = false;       // a key was clicked while a load ran; its editor opens after
    bool tellingReadFailure_ = false;
    bool reopenOnReturn_ = false;  // the window was open when the keyboard left
    std::string tellOnReturn_;     // why it closed, when no notification could say so
    bool exited_ = false;
    QtTranslations qtTexts_;  // Qt's own texts follow the language of the window
};

}  // namespace tarnix
