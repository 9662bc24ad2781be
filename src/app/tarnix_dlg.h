// The main window: the keyboard picture, the profile buttons, Apply and the window's commands,
// behind the tray icon; the hub the device threads reach through its message sink.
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

#include "app/file_choice.h"
#include "app/queued_button_view.h"
#include "app/tray_wiring.h"
#include "app/window_sink.h"
#include "device/connection_monitor.h"
#include "device/device_link.h"
#include "device/event_listener.h"
#include "device/hid_keyboard_finder.h"
#include "lighting/profile_settings.h"
#include "model/config_store.h"
#include "model/key_button_view.h"
#include "model/keyboard_sync.h"
#include "platform/job_thread.h"
#include "platform/named_events.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "ui/skin/base_dialog.h"
#include "ui/skin/skin_buttons.h"
#include "ui/text/language.h"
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
    HidRoots roots;
    std::string dataFolder;  // the per-user data folder, ending with '/'
    bool startQuietly = false;
    FileChoice fileChoice = FileChoice::ArchiveDialogs();
    FileChoice updaterChoice = FileChoice::UpdaterDialogs();
    // Ends the program at once when the user declines a needed firmware update.
    std::function<void()> endProgram = [] { std::exit(0); };
};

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

    bool PendingChanges() const { return pendingChanges_; }
    // Apply's write is still on its way to the keyboard.
    bool Writing() const { return writing_; }
    bool Initialised() const { return initialised_; }
    // The window's own button of `id` (not the keyboard picture's or the lighting panel's).
    CPngButton* Button(int id) const { return buttons_.Find(id); }
    KeyboardPicture& Keyboard() { return keyboard_; }
    LightingPanel& Lighting() { return lighting_; }
    QtWindowSink& Sink() { return sink_; }
    DeviceLink& Link() { return link_; }
    CTrayIcon& Tray() { return tray_.Icon(); }
    const AppPaths& Paths() const { return services_.paths; }
    SettingsStore& Settings() { return services_.settings; }
    const Language& Texts() const { return services_.language; }
    const ProfileSettingsFiles& Files() const { return files_; }
    ConfigStore& Store() { return store_; }
    CTarnix_DlgProfile& ProfileManager() { return *profileManager_; }
    CTarnix_DlgUpdate& UpdateDialog() { return *updateDialog_; }
    UserPrompt& Prompt() { return services_.prompt; }
    // Makes `profile` the keyboard's active one (0-2; another number changes nothing), then the
    // keyboard's configuration replaces the working one and the profile menu follows.
    void ActivateAndReload(int profile);
    bool SwitchProfile(int profile);
    QComboBox& LanguageList() { return *languages_; }
    // The About box while it is open.
    QDialog* About() const { return about_; }
    const NamedEvents& Events() const { return events_; }

    // KeyButtonView: the assignments are the keyboard picture's, Apply is the window's.
    void ShowAssignment(int controlId, const ButtonDescription& description) override;
    void SetPendingChanges(bool pending) override;

  signals:
    // The exit procedure has run; the program ends.
    void Exited();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void LoadSurfaces();
    void PlaceControls();
    void PlaceLightingControls();
    CPngButton* AddButton(int id);
    void StartTimer(unsigned timerId, unsigned periodMs);
    void OnTimer(unsigned timerId);
    void SetTexts(int languageIndex);
    void FillLanguageList();

    void Open();
    // On the device thread, the keyboard's configuration replaces the working one; then, on the
    // window's thread, `then` runs and a read that failed is told.
    void LoadKeyboardConfig(std::function<void()> then = {});
    void Refresh();
    void KeyboardLost();
    void Apply();
    // Saves the working archive and writes the changes to the keyboard; on the device thread.
    bool WriteChanges();
    // Runs `job` on the device thread, then `then` with its result on the window's thread.
    template <typename Job, typename Then>
    void RunOnDevice(Job job, Then then) {
        deviceJobs_.Post([this, job = std::move(job), then = std::move(then)]() mutable {
            auto result = job();
            QMetaObject::invokeMethod(
                this,
                [this, then, result]() mutable {
                    if (!exited_) then(result);
                },
                Qt::QueuedConnection);
        });
    }
    void OfferFirmwareUpdate();
    void Exit();
    void BackupRestoreMenu();
    void Restore();
    void Backup();
    void ProfileButton(int profile);
    void SelectProfileButton(int profile);
    void RebuildProfileMenu();
    void ShowProfileMenu();
    void OpenHelp();
    void CheckFirmwareVersion();
    void ShowAbout();
    void RefreshGKeyLooks();
    void Default();
    void KeyboardReset();
    void WatchClock();
    ModelServices Model();        // for the window's thread
    ModelServices DeviceModel();  // for the device thread: the buttons change through queued copies

    MainWindowServices services_;
    QtWindowSink sink_;
    DeviceLink link_;
    HidKeyboardFinder finder_;
    ConfigStore store_;
    ProfileSettingsFiles files_;
    TrayWiring tray_;
    std::unique_ptr<EventListener> listener_;
    std::unique_ptr<ConnectionMonitor> monitor_;
    NamedEvents events_;
    std::unique_ptr<CTarnix_DlgProfile> profileManager_;
    std::unique_ptr<CTarnix_DlgUpdate> updateDialog_;
    QPointer<QDialog> about_;
    QString webLink_;  // SCREEN/Link of the layout file
    int clockFd_ = -1;
    QueuedButtonView queuedView_{*this, *this};
    // Declared after everything its jobs use, so that it stops first.
    JobThread deviceJobs_;

    MainSurfaces surfaces_;  // see LoadSurfaces
    SkinButtons buttons_{[this](int id) { HandleCommand(id); }};
    KeyboardPicture keyboard_{*this};
    LightingPanel lighting_{*this};  // placed; the lighting page drives it
    // Each is placed, labelled, offered commands and told of the keyboard with the window.
    const std::array<WindowPart*, 2> parts_{&keyboard_, &lighting_};
    QLabel* busy_ = nullptr;
    QComboBox* languages_ = nullptr;
    QMenu profileMenu_;
    QTimer busyTimer_;
    int busyFrame_ = 0;
    std::map<unsigned, QTimer*> timers_;

    bool pendingChanges_ = false;
    unsigned changeCount_ = 0;  // counts the changes made, so a write knows what it covered
    bool writing_ = false;      // Apply's write is on its way to the keyboard
    bool initialised_ = false;
    bool askingToSwitch_ = false;
    bool tellingReadFailure_ = false;
    int loadsQueued_ = 0;  // loads of the keyboard's configuration not yet back
    bool exited_ = false;
};

}  // namespace tarnix
