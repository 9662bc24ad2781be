#include "app/keyboard_session.h"

#include <thread>

#include "device/firmware_update.h"
#include "model/archive_file.h"
#include "model/default_key_block.h"
#include "model/edit_merge.h"
#include "model/key_map_writer.h"

namespace tarnix {
namespace {

// How often, and how far apart, the active profile is read after the keyboard may have switched.
constexpr int kActiveProfileReads = 3;
constexpr std::chrono::milliseconds kActiveProfileReadPause{50};

// The profiles (bit p for profile p) whose layers differ between two tables.
unsigned ProfilesThatDiffer(const AssignmentTable& before, const AssignmentTable& after) {
    unsigned profiles = 0;
    for (std::size_t k = 0; k < 3 * kLayerRecordCount; ++k) {
        if (!(before[k] == after[k])) profiles |= 1u << (k / kLayerRecordCount);
    }
    return profiles;
}

// A profile number the keyboard can run, from a status block's byte.
bool IsProfile(int profile) {
    return profile >= 0 && profile <= 2;
}

}  // namespace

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
        services_.access.looks, deviceChanges_.get());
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
    // A load or restore on its way replaces the configuration and what is pending with it; the
    // working archive read now could land under or over it.
    if (Replacing()) return true;
    // After a write that failed, the working archive (saved before it) may hold what never
    // reached the keyboard, and the keyboard may hold part of it: the keyboard is read instead.
    // So too after another program wrote to the keyboard: it also saves the working archive,
    // perhaps from what the keyboard held before this program's own last write.
    if (keyboardUncertain_ || link_->ChangedElsewhere()) {
        Load();
        return true;
    }
    // When the working archive does not load, the edits stay in the configuration: they stay
    // pending and can still be undone, so nothing is lost unflagged.
    if (!ReloadWorkingArchive(store_, files_)) return false;
    SetPendingChanges(false);
    history_.Clear();
    return true;
}

void KeyboardSession::RecordEdit() {
    std::lock_guard lock(store_.ConfigLock());
    history_.Record(store_.Config());
}

bool KeyboardSession::UndoEdit() {
    return TakeBack(&ConfigHistory::Undo);
}

bool KeyboardSession::RedoEdit() {
    return TakeBack(&ConfigHistory::Redo);
}

bool KeyboardSession::TakeBack(bool (ConfigHistory::*step)(KeyboardConfig&)) {
    if (Replacing()) return false;
    std::lock_guard lock(store_.ConfigLock());
    const AssignmentTable before = store_.Config().Table();
    if (!(history_.*step)(store_.Config())) return false;
    // The edit taken back (or put in again) is owed to the keyboard like any other.
    store_.MarkEditedProfiles(ProfilesThatDiffer(before, store_.Config().Table()));
    return true;
}

void KeyboardSession::Load(std::function<void()> then) {
    ++loadsQueued_;
    // The configuration is about to be replaced: no edit made before can be taken back in it.
    history_.Clear();
    struct Loaded {
        bool read = false;
        int profile = -1;
    };
    Run(
        [this] {
            // The profile is read afresh: the keyboard may have switched since it was cached
            // (a reset, another program, its own profile key).
            link_->StateWriter().activeProfile = -1;
            ModelServices model = DeviceModel();
            // A write that was cut off is finished (or forgotten) before the keyboard is read.
            OfferToFinishCutWrite(model);
            const bool read = static_cast<bool>(LoadFromKeyboard(model));
            return Loaded{read, link_->State().activeProfile};
        },
        [this, then = std::move(then)](Loaded loaded) {
            --loadsQueued_;
            if (loaded.read) keyboardUncertain_ = false;
            history_.Clear();  // edits made while it ran were made to what it replaced
            if (IsProfile(loaded.profile)) shownProfile_ = loaded.profile;
            if (callbacks_.loaded) callbacks_.loaded(loaded.read);
            if (then) then();
        });
}

void KeyboardSession::AfterQueuedJobs(std::function<void()> then) {
    Run([] { return true; }, [then = std::move(then)](bool) { then(); });
}

bool KeyboardSession::Apply(std::function<void(const ApplyResult&)> then) {
    if (!pendingChanges_ || writing_) return false;
    writing_ = true;
    const unsigned changesWritten = changeCount_;
    // What the user applied is copied now: edits made while the write waits for the keyboard or
    // runs stay pending, and the write's record of what the edits were made on holds none of
    // them.
    Run([this, applied = CopyApplied(store_)] { return WriteChanges(applied); },
        [this, changesWritten, then = std::move(then)](const ApplyResult& result) {
            const bool written = result.outcome == ApplyResult::Outcome::Written;
            writing_ = false;
            // Changes made while the write ran stay pending, and can still be undone; neither
            // the write nor the working archive holds them, so a discard loads the archive.
            const bool changedMeanwhile = changeCount_ != changesWritten;
            // Nothing was sent when another program held or changed the keyboard. After a write
            // that failed, the keyboard may hold part of it: a discard reads the keyboard.
            if (result.outcome != ApplyResult::Outcome::ChangedElsewhere &&
                result.outcome != ApplyResult::Outcome::Busy) {
                keyboardUncertain_ = !written;
            }
            if (written && !changedMeanwhile) {
                SetPendingChanges(false);
                history_.Clear();
                NothingPendingOn(result);
            }
            if (then) then(result);
        });
    return true;
}

ApplyResult KeyboardSession::WriteChanges(AppliedConfig applied) {
    ApplyResult result;
    // A write that was cut off (another program killed part-way, or this one's refused) is
    // finished or forgotten first: what follows reads and writes over a keyboard that holds it.
    // Asked before the keyboard is held, so that no other program waits for the answer.
    ModelServices model = DeviceModel();
    OfferToFinishCutWrite(model);
    {
        // A load or restore that ran first replaced what the edits were made in.
        std::lock_guard lock(store_.ConfigLock());
        if (store_.Generation() != applied.generation) applied = CopyApplied(store_);
    }
    // Nothing written: the edited profiles stay owed.
    const auto notWritten = [&] {
        store_.MarkEditedProfiles(applied.editedProfiles);
        return result;
    };
    // Held from the check to the end of the write: no other program writes in between.
    const HoldResult hold = link_->HoldKeyboard(kHoldWait);
    if (hold.failure == HoldFailure::Busy) {
        result.outcome = ApplyResult::Outcome::Busy;
        result.holders = hold.holders;
        return notWritten();
    }
    if (!hold.hold) return notWritten();
    if (link_->ChangedElsewhere()) {
        // The edits were made on what this program read; the keyboard may hold something else
        // now. Only key maps and macros matter here: lighting and the profile are never pending.
        auto current = std::make_shared<KeyMapMemory>();
        if (!ReadKeyMaps(*link_, *current)) return notWritten();
        std::lock_guard lock(store_.CommitLock());
        if (store_.HeldKeyMaps() != *current) {
            result.outcome = ApplyResult::Outcome::ChangedElsewhere;
            result.current = std::move(current);
            result.generation = store_.Generation();
            return notWritten();
        }
        link_->SeenAsItIs();
    }
    const bool saved = SaveWorkingArchive(WorkingArchivePath(files_.DataFolder()), *applied.config);
    KeyMapWriter writer{store_, *link_, services_.prompt, services_.texts, files_.DataFolder()};
    writer.applied = std::move(applied);
    const bool committed = writer.CommitConfig(false);
    if (saved && committed) {
        result.outcome = ApplyResult::Outcome::Written;
        result.generation = store_.Generation();
    }
    return result;
}

void KeyboardSession::NothingPendingOn(const ApplyResult& written) {
    // Edits pending from now on are made on what was written, unless a load or restore that
    // ran since replaced it (and set its own). While edits made during the write stay pending,
    // the earlier base stays: every edit since nothing was last pending is still the user's.
    // On the device thread, after the jobs queued before: a write there holds CommitLock. No
    // other write of key maps can come between (Apply waits for this one's answer), so what the
    // keyboard holds is what was written.
    Run(
        [this, generation = written.generation] {
            std::lock_guard commitLock(store_.CommitLock());
            if (store_.Generation() != generation || !store_.HeldKeyMaps()) return false;
            store_.SetEditBase(store_.HeldKeyMaps());
            return true;
        },
        [](bool) {});
}

bool KeyboardSession::KeepBoth(const KeyMapMemory& current) {
    std::unique_ptr<KeyboardConfig> baseline;
    {
        std::lock_guard lock(store_.CommitLock());
        if (!store_.EditBase()) return false;
        baseline = ConfigOfKeyMaps(*store_.EditBase(), link_->State(), services_.texts);
    }
    const std::unique_ptr<KeyboardConfig> now =
        ConfigOfKeyMaps(current, link_->State(), services_.texts);
    {
        std::lock_guard configLock(store_.ConfigLock());
        std::lock_guard commitLock(store_.CommitLock());
        std::unique_ptr<KeyboardConfig> merged = tarnix::KeepBoth(*baseline, store_.Config(), *now);
        const unsigned differ = ProfilesThatDiffer(now->Table(), merged->Table());
        // After the replacement, which forgets what was edited before it.
        store_.Replace(std::move(merged));
        store_.MarkEditedProfiles(differ);
        store_.SetHeldKeyMaps(current);
        store_.SetEditBase(current);
        store_.SetMatchesKeyboard(true);
    }
    // The edits now stand on what the keyboard held at the Apply. The link's notice that it was
    // changed elsewhere stays: another program may have written since (seen by a job on the
    // device thread meanwhile, or not yet), so the next Apply reads again, and writes only if
    // the keyboard still holds `current`.
    history_.Clear();
    SetPendingChanges(true);
    return true;
}

void KeyboardSession::Restore(std::string path, std::function<void(bool written)> then) {
    ++restoresQueued_;
    // An archive that loads replaces the configuration: earlier edits cannot be undone in it.
    history_.Clear();
    Run(
        [this, path = std::move(path)] {
            ModelServices model = DeviceModel();
            return RestoreArchive(model, path);
        },
        [this, then = std::move(then)](bool written) {
            --restoresQueued_;
            keyboardUncertain_ = !written;
            history_.Clear();
            if (then) then(written);
        });
}

bool KeyboardSession::Backup(const std::string& path) {
    return BackupArchive(store_, path);
}

void KeyboardSession::ActivateProfile(int profile, std::function<void(bool switched)> then) {
    Run(
        [this, profile] {
            // The keyboard has three profiles: another number activates nothing.
            if (!IsProfile(profile)) return false;
            link_->DevSetActiveProfile(profile);
            return link_->State().activeProfile == profile;
        },
        [this, profile, then = std::move(then)](bool switched) {
            if (switched) shownProfile_ = profile;
            if (then) then(switched);
        });
}

void KeyboardSession::ReadActiveProfile(std::function<void(int profile)> then) {
    Run(
        [this] {
            // A refused or garbled read is tried again after a short pause: the window would
            // otherwise go on showing a profile the keyboard no longer runs. A keyboard that
            // does not answer has had its attempts already.
            for (int attempt = 0; attempt < kActiveProfileReads; ++attempt) {
                if (attempt > 0) std::this_thread::sleep_for(kActiveProfileReadPause);
                StatusBlock status{};
                const DevResult read = link_->DevReadStatus(status);
                if (read == kDevNoReply || read == kDevWriteFailed) break;
                if (read != kDevOk) continue;
                const int profile = status[StatusFields::kActiveProfile];
                if (!IsProfile(profile)) continue;
                // The keyboard switched on its own: what is cached follows it.
                link_->StateWriter().activeProfile = profile;
                return profile;
            }
            return -1;
        },
        [this, then = std::move(then)](int profile) {
            if (IsProfile(profile)) shownProfile_ = profile;
            then(profile);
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
            // The window does not report a missed write: it shows at the next read of the
            // records.
            static_cast<void>(SendLightingWrites(*link_, batches));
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
