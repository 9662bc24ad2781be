// The program-wide configuration: the working KeyboardConfig that the editors change, guarded
// by ConfigLock, and the committed snapshot that key maps are encoded from, guarded by
// CommitLock. Both locks are re-entrant and always taken in that order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "model/key_map_plan.h"
#include "model/keyboard_config.h"

namespace tarnix {

struct CommittedConfig {
    ArchiveBlock block;
    MacroList macros;
    unsigned editedProfiles = 0;  // bit p: profile p's keys were edited since its last write
};

class ConfigStore {
  public:
    ConfigStore();

    std::recursive_mutex& ConfigLock() { return configLock_; }
    std::recursive_mutex& CommitLock() { return commitLock_; }

    // The working configuration; the caller holds ConfigLock.
    KeyboardConfig& Config() { return *config_; }
    // Installs a configuration whole (a load, a restore, a discard); the caller holds
    // ConfigLock. Edits made before belong to the configuration it replaces.
    void Replace(std::unique_ptr<KeyboardConfig> config);
    // Counts the configurations installed whole. An editor notes it when it takes its copy and
    // commits the copy only while it is unchanged: a copy of a configuration that has since
    // been replaced would install stale macros and keys over the new ones.
    std::uint64_t Generation() const { return generation_; }

    // The profiles whose keys were edited since they were last written (bit p for profile p),
    // so that Apply writes the profiles the edits belong to, whichever the keyboard runs.
    void MarkEdited(int profile);
    // A set of profiles at once, bit p for profile p.
    void MarkEditedProfiles(unsigned profiles) { editedProfiles_ |= profiles; }
    unsigned TakeEdited() { return editedProfiles_.exchange(0); }

    // The committed snapshot, or nothing before the first commit; the caller holds CommitLock.
    CommittedConfig* Committed() { return committed_.get(); }
    void SetCommitted(std::unique_ptr<CommittedConfig> committed) {
        committed_ = std::move(committed);
    }

    // The keyboard's key maps and macros byte for byte, as this process last read or wrote them;
    // nothing when unknown (before the first read, after a write that was cut). The caller
    // holds CommitLock.
    const std::optional<KeyMapMemory>& HeldKeyMaps() const { return heldKeyMaps_; }
    void SetHeldKeyMaps(std::optional<KeyMapMemory> held) { heldKeyMaps_ = std::move(held); }
    // The key maps the pending edits were made on: as last read, as last written with nothing
    // left pending, or as merged with another program's. A write that was cut or refused, or
    // that left edits pending, keeps it: every edit since nothing was last pending is still the
    // user's. The caller holds CommitLock.
    const std::optional<KeyMapMemory>& EditBase() const { return editBase_; }
    void SetEditBase(std::optional<KeyMapMemory> base) { editBase_ = std::move(base); }

    // Whether the working configuration stands for what the keyboard holds. It does not after a
    // read of the keyboard failed and left an empty one in its place: writing that would erase
    // the keyboard's keys and macros, so it needs the user's word. Set under ConfigLock with the
    // configuration; read without it.
    bool MatchesKeyboard() const { return matchesKeyboard_; }
    void SetMatchesKeyboard(bool matches) { matchesKeyboard_ = matches; }

    // Set when a macro that keys play is about to be deleted, or a stored macro moves to
    // another position: the next key-map write covers all three profiles, because keys on the
    // keyboard play macros by position.
    std::atomic<bool> fullWriteRequest{false};

  private:
    std::recursive_mutex configLock_;
    std::recursive_mutex commitLock_;
    std::unique_ptr<KeyboardConfig> config_;
    std::unique_ptr<CommittedConfig> committed_;
    std::optional<KeyMapMemory> heldKeyMaps_;
    std::optional<KeyMapMemory> editBase_;
    std::atomic<bool> matchesKeyboard_{false};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<unsigned> editedProfiles_{0};
};

}  // namespace tarnix
