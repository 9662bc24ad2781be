// What every tarnixctl command works with: the user's settings and language, the data folder,
// the link to the keyboard and the configuration store; messages go to standard error.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "device/device_link.h"
#include "lighting/profile_settings.h"
#include "model/config_store.h"
#include "model/intent_sender.h"
#include "model/key_button_view.h"
#include "model/keyboard_sync.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/user_prompt.h"
#include "ui/text/language.h"

namespace tarnix {

// Exit codes of tarnixctl.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // failed; nothing was written to the keyboard
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoKeyboard = 3;
inline constexpr int kExitPartlyWritten = 4;  // the keyboard holds part of a write: repair it
inline constexpr int kExitBusy = 5;           // another program kept the keyboard busy

// Messages meant for a message box become lines on standard error; questions get No (Cancel
// where they offer it).
class StderrPrompt final : public UserPrompt {
  public:
    PromptAnswer ShowMessage(std::string_view text, PromptButtons buttons, PromptOptions) override {
        std::fprintf(stderr, "tarnixctl: %.*s\n", static_cast<int>(text.size()), text.data());
        switch (buttons) {
            case PromptButtons::YesNo:
                return PromptAnswer::No;
            case PromptButtons::YesNoCancel:
                return PromptAnswer::Cancel;
            default:
                return PromptAnswer::Ok;
        }
    }
};

// There are no key buttons in a terminal.
class NoKeyButtons final : public KeyButtonView {
  public:
    void ShowAssignment(int, const ButtonDescription&) override {}
    void SetPendingChanges(bool) override {}
};

struct CliEnvironment {
    CliEnvironment();

    // Connects to the keyboard and keeps it, from every other program, until the command ends
    // (or `hold` is released), so that what the command reads is what it changes. Returns
    // kExitOk, or prints why not and returns the exit code: no keyboard, another program kept
    // it busy, or (`forWriting`) an earlier write was cut off and must be finished first.
    [[nodiscard]] int Connect(bool forWriting = false);
    // Tells what a write of the key maps did; kExitOk when the keyboard holds all of it.
    int ReportWrite(const WriteReport& report, bool namesDropped = false);
    // Reads the keyboard's configuration into the store. When any of it cannot be read, says
    // what and returns false: nothing built from that read may be written to the keyboard.
    bool LoadConfiguration();
    ModelServices Services() { return {store, link, language, prompt, view, files}; }

    AppPaths paths;
    SettingsStore settings;
    Language language;
    StderrPrompt prompt;
    NoKeyButtons view;
    ProfileSettingsFiles files;
    DeviceLink link;
    ConfigStore store;
    std::string node;
    KeyboardHold hold;
};

}  // namespace tarnix
