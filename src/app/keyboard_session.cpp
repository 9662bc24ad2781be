#include "app/keyboard_session.h"

#include "device/firmware_update.h"
#include "model/archive_file.h"
#include "model/default_key_block.h"
#include "model/key_map_writer.h"

namespace tarnix {

KeyboardSession::KeyboardSession(SessionServices services, KeyButtonView& view,
                                 SessionCallbacks callbacks)
    : services_(std::move(services)),
      callbacks_(std::move(callbacks)),
      link_(MakeLink(services_.access)),
      finder_(services_.access.finder != nullptr ? *services_.access.finder : hidFinder_),
      files_(services_.dataFolder, services_.defaultColourPrefix),
      queuedView_(replies_, view) {
    // Set before any thread starts: the monitor is the only writer from then on.
    DeviceState& state = link_->StateWriter();
    state.firstConnectionHandled = services_.startQuietly;
    state.SetDefaultKeyBlockStart(BuiltInDefaultKeyBlock());
}

KeyboardSession::~KeyboardSession() {
    Stop();
}

std::unique_ptr<DeviceLink> KeyboardSession::MakeLink(const KeyboardAccess& access) {
    if (access.transport != nullptr) return std::make_unique<DeviceLink>(*access.transport);
    return std::make_unique<DeviceLink>(access.roots);
}

void KeyboardSession::Start() {
    events_.Create();
    listener_ =
        std::make_unique<EventListener>(services_.access.roots, services_.window, services_.tray);
    if (&finder_ == &hidFinder_)
        deviceChanges_ = std::make_unique<DeviceChangeWatch>(services_.access.roots);
    monitor_ = std::make_unique<ConnectionMonitor>(
        *link_, finder_, services_.window, services_.tray, services_.prompt, services_.texts,
        MonitorIntervals{}, deviceChanges_.get());
    listener_->Start();
    monitor_->Start();
}

void KeyboardSession::Stop() {
    if (stopped_) return;
    stopped_ = true;
    jobs_.Stop();
    if (monitor_) monitor_->Stop();
    if (listener_) listener_->Stop();
    events_.Close();
    pendingChanges_ = false;
}

ModelServices KeyboardSession::DeviceModel() {
    return {store_, *link_, services_.texts, services_.prompt, queuedView_, files_};
}

void KeyboardSession::SetPendingChanges(bool pending) {
    if (pending) ++changeCount_;
    pendingChanges_ = pending;
    if (callbacks_.pendingChanged) callbacks_.pendingChanged(pending);
}

bool KeyboardSession::DiscardChanges() {
    SetPendingChanges(false);
    history_.Clear();
    return ReloadWorkingArchive(store_, files_);
}

void KeyboardSession::RecordEdit() {
    std::lock_guard lock(store_.ConfigLock());
    history_.Record(store_.Config());
}

bool KeyboardSession::UndoEdit() {
    std::lock_guard lock(store_.ConfigLock());
    return history_.Undo(store_.Config());
}

bool KeyboardSession::RedoEdit() {
    std::lock_guard lock(store_.ConfigLock());
    return history_.Redo(store_.Config());
}

void KeyboardSession::Load(std::function<void()> then) {
    ++loadsQueued_;
    Run(
        [this] {
            ModelServices model = DeviceModel();
            return static_cast<bool>(LoadFromKeyboard(model));
        },
        [this, then = std::move(then)](bool read) {
            --loadsQueued_;
            history_.Clear();  // the configuration was replaced
            if (callbacks_.loaded) callbacks_.loaded(read);
            if (then) then();
        });
}

bool KeyboardSession::Apply(std::function<void()> then) {
    if (!pendingChanges_ || writing_) return false;
    writing_ = true;
    const unsigned changesWritten = changeCount_;
    Run([this] { return WriteChanges(); },
        [this, changesWritten, then = std::move(then)](bool written) {
            writing_ = false;
            // Changes made while the write ran stay pending, and can still be undone.
            if (written && changeCount_ == changesWritten) {
                SetPendingChanges(false);
                history_.Clear();
            }
            if (then) then();
        });
    return true;
}

bool KeyboardSession::WriteChanges() {
    bool saved = false;
    {
        std::lock_guard lock(store_.ConfigLock());
        saved = SaveWorkingArchive(WorkingArchivePath(files_.DataFolder()), store_.Config());
    }
    KeyMapWriter writer{store_, *link_, services_.prompt, services_.texts};
    const bool committed = writer.CommitConfig(false);
    return saved && committed;
}

void KeyboardSession::Restore(std::string path) {
    Run(
        [this, path = std::move(path)] {
            ModelServices model = DeviceModel();
            return RestoreArchive(model, path);
        },
        // An archive that loaded replaced the configuration: earlier edits cannot be undone.
        [this](bool) { history_.Clear(); });
}

bool KeyboardSession::Backup(const std::string& path) {
    return BackupArchive(store_, path);
}

void KeyboardSession::ActivateProfile(int profile, std::function<void()> then) {
    Run(
        [this, profile] {
            // The keyboard has three profiles: another number activates nothing.
            if (profile >= 0 && profile <= 2) link_->DevSetActiveProfile(profile);
            return true;
        },
        [then = std::move(then)](bool) {
            if (then) then();
        });
}

void KeyboardSession::ActivateAndReload(int profile) {
    ActivateProfile(profile);
    Load();
}

void KeyboardSession::CheckFirmware(std::function<void(bool needed)> then) {
    Run([this] { return KeyboardNeedsUpdate(*link_); }, std::move(then));
}

void KeyboardSession::SendTestCommand() {
    Run(
        [this] {
            static_cast<void>(link_->DevSimpleCommand(13));
            return true;
        },
        [](bool) {});
}

void KeyboardSession::EnterBootMode(std::function<void(bool entered)> then) {
    Run([this] { return link_->DevEnterBootMode() == kDevOk; }, std::move(then));
}

void KeyboardSession::ReadLighting(std::function<void(LightingRead)> then) {
    Run([this] { return tarnix::ReadLighting(*link_); }, std::move(then));
}

void KeyboardSession::WriteLighting(std::vector<SettingsBatch> batches) {
    if (batches.empty()) return;
    Run(
        [this, batches = std::move(batches)] {
            SendLightingWrites(*link_, batches);
            return true;
        },
        [](bool) {});
}

void KeyboardSession::SendKeyColours(KeyColourBatch batch) {
    Run(
        [this, batch = std::move(batch)] {
            tarnix::SendKeyColours(*link_, batch);
            return true;
        },
        [](bool) {});
}

}  // namespace tarnix
