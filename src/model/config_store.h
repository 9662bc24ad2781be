// The program-wide configuration: the working KeyboardConfig that the editors change, guarded
// by ConfigLock, and the committed snapshot that key maps are encoded from, guarded by
// CommitLock. Both locks are re-entrant and always taken in that order.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "model/keyboard_config.h"

namespace tarnix {

struct CommittedConfig {
    ArchiveBlock block;
    MacroList macros;
};

class ConfigStore {
  public:
    ConfigStore();

    std::recursive_mutex& ConfigLock() { return configLock_; }
    std::recursive_mutex& CommitLock() { return commitLock_; }

    // The working configuration; the caller holds ConfigLock.
    KeyboardConfig& Config() { return *config_; }
    // Installs a configuration whole (a load that succeeded); the caller holds ConfigLock.
    void Replace(std::unique_ptr<KeyboardConfig> config) { config_ = std::move(config); }

    // The committed snapshot, or nothing before the first commit; the caller holds CommitLock.
    CommittedConfig* Committed() { return committed_.get(); }
    void SetCommitted(std::unique_ptr<CommittedConfig> committed) {
        committed_ = std::move(committed);
    }

    // Whether the working configuration stands for what the keyboard holds. It does not after a
    // read of the keyboard failed and left an empty one in its place: writing that would erase
    // the keyboard's keys and macros, so it needs the user's word. Set under ConfigLock with the
    // configuration; read without it.
    bool MatchesKeyboard() const { return matchesKeyboard_; }
    void SetMatchesKeyboard(bool matches) { matchesKeyboard_ = matches; }

    // Set when a macro that keys play is about to be deleted: the next key-map write covers
    // all three profiles, because every later macro's position changes.
    std::atomic<bool> fullWriteRequest{false};

  private:
    std::recursive_mutex configLock_;
    std::recursive_mutex commitLock_;
    std::unique_ptr<KeyboardConfig> config_;
    std::unique_ptr<CommittedConfig> committed_;
    std::atomic<bool> matchesKeyboard_{false};
};

}  // namespace tarnix
