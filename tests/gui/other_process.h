// Another program of the same user (tarnixctl) in the test's own process: a link of its own to
// the same keyboard, whose lock file descriptor is its own, so the keyboard's lock keeps it and
// the window apart exactly as it keeps two processes apart. It runs whole operations as
// tarnixctl does: hold the keyboard, read it, change it, write it.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "model/default_key_block.h"
#include "model/key_map_writer.h"
#include "model/keyboard_sync.h"
#include "model/macro_store.h"
#include "model/write_intent.h"
#include "recording_prompt.h"
#include "support/in_process_simulator.h"

namespace tarnix::testing {

// The keyboard as a process sees it that is killed at its `killAt`-th request: from then on
// nothing it sends arrives and nothing answers it, and it cleans nothing up.
class DyingTransport final : public CommandTransport {
  public:
    DyingTransport(CommandTransport& keyboard, unsigned killAt)
        : keyboard_(keyboard), killAt_(killAt) {}
    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
              std::optional<int> timeoutMs) override {
        bytesRead = 0;
        return !Dead() && keyboard_.Read(buffer, bytesRead, timeoutMs);
    }
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
               std::optional<int> timeoutMs) override {
        ++writes_;
        bytesWritten = 0;
        return !Dead() && keyboard_.Write(report, bytesWritten, timeoutMs);
    }
    const std::string& Path() const override { return keyboard_.Path(); }
    bool Dead() const { return killAt_ > 0 && writes_ >= killAt_; }

  private:
    CommandTransport& keyboard_;
    unsigned killAt_;
    unsigned writes_ = 0;
};

class OtherProcess {
  public:
    OtherProcess(InProcessSimulator& sim, const TextLookup& texts, std::string dataFolder)
        : sim_(sim), texts_(texts), files_(std::move(dataFolder), "/nonexistent/UserDengColor_") {}

    // Gives `keyIndex` of `profile` the record `record` (a macro of its own when it plays one,
    // added to the keyboard's list), keeping the keyboard `extraHold` longer, as a slow command
    // would; `holding` turns true once it holds the keyboard. True when its write was reported
    // done.
    // With `killAt`, it is killed at that request (counted from its start).
    bool Assign(int profile, int keyIndex, KeyAssignment record, std::atomic<bool>* holding = nullptr,
                std::chrono::milliseconds extraHold = {}, unsigned killAt = 0) {
        DyingTransport transport(sim_.Keyboard(), killAt);
        DeviceLink link(transport);
        link.SetTimeouts({.writeMs = 200, .readMs = 60, .attempts = 2});
        if (!ConnectInProcess(link, sim_.Keyboard(), BuiltInDefaultKeyBlock())) return false;
        const HoldResult hold = link.HoldKeyboard(kHoldWait);
        if (!hold.hold) return false;
        // As tarnixctl: nothing is written while a cut write waits to be finished or discarded.
        if (LeftWriteIntent(files_.DataFolder()).present) return false;
        if (holding != nullptr) *holding = true;
        ConfigStore store;
        ModelServices services{store, link, texts_, prompt_, view_, files_};
        if (!LoadFromKeyboard(services)) return false;
        {
            std::lock_guard lock(store.ConfigLock());
            if (record.type == AssignMacro) {
                MacroList macros = store.Config().macros;
                MacroRecord macro;
                macro.SetName(u"Other");
                macro.cycleCount = 1;
                macro.actionCount = 2;
                macro.actions[0] = {10, 48, 0};
                macro.actions[1] = {10, 48, 1};
                macro.id = static_cast<std::uint16_t>(macros.size() + 1);
                for (const MacroRecord& m : macros) macro.id = std::max<std::uint16_t>(macro.id, m.id + 1);
                macros.push_back(macro);
                ReplaceMacroList(store, view_, texts_, profile, macros);
                record.value = macro.id;
            }
            store.Config().Table()[static_cast<std::size_t>(profile * kLayerRecordCount + keyIndex)] =
                record;
            store.MarkEdited(profile);
        }
        KeyMapWriter writer{store, link, prompt_, texts_, files_.DataFolder(), "other"};
        const bool written = writer.CommitConfig(false);
        std::this_thread::sleep_for(extraHold);
        return written && !transport.Dead();
    }

  private:
    class NoView final : public KeyButtonView {
      public:
        void ShowAssignment(int, const ButtonDescription&) override {}
        void SetPendingChanges(bool) override {}
    };
    InProcessSimulator& sim_;
    const TextLookup& texts_;
    ProfileSettingsFiles files_;
    RecordingPrompt prompt_{PromptAnswer::No};
    NoView view_;
};

// The macro a key plays on the keyboard, by its name in the image; empty when it plays none.
inline std::u16string MacroPlayedBy(InProcessSimulator& sim, const TextLookup& texts, int profile,
                                    KeyCode key) {
    const std::vector<std::uint8_t> defaults = sim.Dump("default");
    const std::vector<std::uint8_t> block = sim.Dump("keyblock " + std::to_string(profile));
    for (unsigned position = 0; (position + 1) * 3 <= defaults.size(); ++position) {
        if (DecodeKeyEntry(EntryAt(defaults, position)) != key) continue;
        const DeviceKeyEntry entry = EntryAt(block, position);
        if (entry.kind != 5 || entry.sub != 1) return {};
        const MacroList macros = DecodeMacroImage(sim.Dump("macro"), texts);
        return entry.value < macros.size() ? std::u16string(macros[entry.value].Name()) : u"?";
    }
    return {};
}

}  // namespace tarnix::testing
