// The keyboard as the program holds it: the link to it, the working configuration, the lighting
// files, the threads that watch it (connection monitor, event listener), the named events other
// programs signal, whether changes wait for Apply, and one device thread on which every read and
// write the window asks for runs in order. Results come back on the window's thread as queued
// calls carrying copies: the window decides and asks, the session does the keyboard's traffic.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/queued_button_view.h"
#include "device/connection_monitor.h"
#include "device/device_link.h"
#include "device/event_listener.h"
#include "device/hid_keyboard_finder.h"
#include "device/keyboard_finder.h"
#include "lighting/key_colour_table.h"
#include "lighting/lighting_record.h"
#include "lighting/profile_settings.h"
#include "model/config_history.h"
#include "model/config_store.h"
#include "model/key_button_view.h"
#include "model/key_map_writer.h"
#include "model/keyboard_sync.h"
#include "platform/job_thread.h"
#include "platform/main_window_sink.h"
#include "platform/named_events.h"
#include "platform/user_prompt.h"
#include "ui/text/text_lookup.h"

namespace tarnix {

// Where the keyboard is found and spoken to: by default the hidraw nodes under `roots`; tests
// give a keyboard in their own process (both pointers, which outlive the session), and may look
// for it more often than the program does.
struct KeyboardAccess {
    HidRoots roots;
    CommandTransport* transport = nullptr;
    KeyboardFinder* finder = nullptr;
    MonitorIntervals looks{};
};

struct SessionServices {
    KeyboardAccess access;
    std::string dataFolder;           // the per-user data folder, ending with '/'
    std::string defaultColourPrefix;  // the program's per-key colour templates
    const TextLookup& texts;
    UserPrompt& prompt;
    MainWindowSink& window;
    TrayIconState& tray;
    bool startQuietly = false;  // the first connection does not open the window
};

// How an Apply ended.
struct ApplyResult {
    enum class Outcome {
        Written,
        Failed,            // not (or not all) written; the changes stay pending
        ChangedElsewhere,  // another program changed the keyboard first: nothing was written
        Busy,              // another program kept the keyboard: nothing was written
    };
    Outcome outcome = Outcome::Failed;
    // With ChangedElsewhere: what the keyboard holds now.
    std::shared_ptr<const KeyMapMemory> current;
    std::uint64_t generation = 0;  // the store's then, to tell whether it was replaced since
    std::vector<pid_t> holders;    // with Busy, when known
};

// What the window hears from the session, on its own thread.
struct SessionCallbacks {
    std::function<void(bool pending)> pendingChanged;
    // A load of the keyboard's configuration ended; `read` is false when it could not be read.
    std::function<void(bool read)> loaded;
};

class KeyboardSession {
  public:
    // Made on the window's thread, which receives the results; `view` is the key buttons there.
    KeyboardSession(SessionServices services, KeyButtonView& view, SessionCallbacks callbacks);
    ~KeyboardSession();
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // Creates the named events and starts watching the keyboard and its events.
    void Start();
    // Ends the device thread (its running job first), the monitor and the listener, and
    // releases the named events; results not yet delivered are dropped. A question a job is
    // asking must have been cancelled first (the prompt's Close), or the job would wait for it.
    void Stop();

    DeviceSnapshot Device() const { return link_->State().Snapshot(); }
    ConfigStore& Store() { return store_; }
    const ProfileSettingsFiles& Files() const { return files_; }
    const NamedEvents& Events() const { return events_; }

    bool PendingChanges() const { return pendingChanges_; }
    // Apply's write is still on its way to the keyboard.
    bool Writing() const { return writing_; }
    // Counts a change (pending) or clears the pending state, and tells the window.
    void SetPendingChanges(bool pending);
    // Changes not yet applied are dropped: the working archive replaces the configuration; while
    // a load or restore is on its way, that replaces it; after a write that failed, a load of
    // the keyboard does. False when the archive does not load (the configuration and its
    // pending changes stay as they were).
    [[nodiscard]] bool DiscardChanges();

    // Before an editor changes the key assignments or macros: the state they had is kept, so
    // that the edit can be undone until the next Apply, discard or load.
    void RecordEdit();
    // Takes the last edit back, or puts the last one taken back in again; false when there is
    // none, or while a load or restore is on its way (its result would replace the
    // configuration the edit was taken back in). The caller describes the keys anew.
    [[nodiscard]] bool UndoEdit();
    [[nodiscard]] bool RedoEdit();

    // The profile (0-2) whose keys the window shows and its edits go to: the keyboard's active
    // profile as the last load, successful switch or profile event found it.
    int ShownProfile() const { return shownProfile_; }

    // The keyboard's configuration replaces the working one; `then` runs after the window's
    // `loaded`.
    void Load(std::function<void()> then = {});
    bool LoadQueued() const { return loadsQueued_ > 0; }
    // A load or a restore is queued or running: its configuration will replace the working one,
    // so no editor may take a copy now and no edit may be taken back.
    bool Replacing() const { return loadsQueued_ > 0 || restoresQueued_ > 0; }
    // Runs `then` on the window's thread once every job queued before has ended.
    void AfterQueuedJobs(std::function<void()> then);
    // Some read or write the window asked for has not answered yet.
    bool Busy() const { return jobsUnanswered_ > 0; }
    // Saves the working archive and writes the changes; `then` runs when it ended. False (and
    // nothing runs) when nothing is pending or a write is already on its way. The write holds the
    // keyboard from every other program, and writes nothing when another one changed the
    // keyboard since this one read it: `then` hears what the keyboard holds now.
    bool Apply(std::function<void(const ApplyResult&)> then);
    // Keeps both: the pending edits are replayed onto `current` (what the keyboard holds now, from
    // an Apply that found it changed elsewhere), which becomes what they were made on. The caller
    // describes the keys anew and applies again. False when the edits' baseline is not known
    // (after a write that failed): the configuration stays as it is.
    [[nodiscard]] bool KeepBoth(const KeyMapMemory& current);
    // The next Apply writes what the window shows over whatever another program changed.
    void WriteOver() {
        store_.fullWriteRequest = true;
        link_->SeenAsItIs();
    }
    // Another program said it changed the keyboard: the next Apply reads it first.
    void NoteChangedElsewhere() { link_->MarkChangedElsewhere(); }
    // Loads, saves and writes an archive; RestoreArchive tells the user what did not work, and
    // `then` hears whether it reached the keyboard.
    void Restore(std::string path, std::function<void(bool written)> then = {});
    // The working configuration to a file, on the calling thread: no keyboard traffic.
    [[nodiscard]] bool Backup(const std::string& path);
    // Makes `profile` (0-2) active after every job queued before; `then` runs afterwards and
    // hears whether the keyboard took the switch (then the shown profile is `profile`).
    void ActivateProfile(int profile, std::function<void(bool switched)> then = {});
    // Reads which profile the keyboard runs (it may have switched on its own); `then` hears
    // it, -1 when it could not be read. A profile read makes it the shown profile.
    void ReadActiveProfile(std::function<void(int profile)> then);
    // ActivateProfile, then a load of the keyboard's configuration; another number than 0-2
    // only loads.
    void ActivateAndReload(int profile);
    void CheckFirmware(std::function<void(bool needed)> then);
    // Command 13; its answer does not matter.
    void SendTestCommand();
    void EnterBootMode(std::function<void(bool entered)> then);

    // The offered modes and the three lighting records, after every job queued before.
    void ReadLighting(std::function<void(LightingRead)> then);
    // Lighting and per-key colour writes, in the order asked; their results are not looked at
    // (the next read of the records shows what the keyboard took).
    void WriteLighting(std::vector<SettingsBatch> batches);
    void SendKeyColours(KeyColourBatch batch);

  private:
    static std::unique_ptr<DeviceLink> MakeLink(const KeyboardAccess& access);
    // The model's services for the device thread: the buttons change through queued copies.
    ModelServices DeviceModel();
    [[nodiscard]] ApplyResult WriteChanges(AppliedConfig applied);
    void NothingPendingOn(const ApplyResult& written);
    // Undo or redo (`step`), refused while a load or restore is on its way.
    [[nodiscard]] bool TakeBack(bool (ConfigHistory::*step)(KeyboardConfig&));

    // Runs `job` on the device thread, then `then` with its result on the window's thread.
    // Called on the window's thread.
    template <typename Job, typename Then>
    void Run(Job job, Then then) {
        ++jobsUnanswered_;
        jobs_.Post([this, job = std::move(job), then = std::move(then)]() mutable {
            auto result = job();
            QMetaObject::invokeMethod(
                &replies_,
                [this, then, result]() mutable {
                    --jobsUnanswered_;
                    if (!stopped_) then(result);
                },
                Qt::QueuedConnection);
        });
    }

    SessionServices services_;
    SessionCallbacks callbacks_;
    std::unique_ptr<DeviceLink> link_;
    HidKeyboardFinder hidFinder_;
    KeyboardFinder& finder_;
    ConfigStore store_;
    ProfileSettingsFiles files_;
    ConfigHistory history_;
    NamedEvents events_;
    std::unique_ptr<EventListener> listener_;
    std::unique_ptr<DeviceChangeWatch> deviceChanges_;  // for the hidraw nodes only
    std::unique_ptr<ConnectionMonitor> monitor_;
    QObject replies_;  // on the window's thread; results queued for it die with it
    QueuedButtonView queuedView_;

    bool pendingChanges_ = false;
    unsigned changeCount_ = 0;  // counts the changes made, so a write knows what it covered
    bool writing_ = false;
    int loadsQueued_ = 0;
    int restoresQueued_ = 0;
    // The last write or restore failed, or edits came while it ran: what the keyboard holds is
    // known only by reading it.
    bool keyboardUncertain_ = false;
    int jobsUnanswered_ = 0;  // posted by Run, its result not yet on the window's thread
    int shownProfile_ = 0;
    bool stopped_ = false;
    // Declared after everything its jobs use, so that it stops first.
    JobThread jobs_;
};

}  // namespace tarnix
