// Message boxes, as the Qt-free core asks for them; the program shows them, tests script them.
#pragma once

#include <functional>
#include <string_view>

namespace tarnix {

// YesNoCancel: Escape and closing the box answer Cancel; with YesNo they answer No.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptOptions {
    bool defaultNo = false;  // with YesNo: No is the default button
    bool topmost = false;
};

class UserPrompt {
  public:
    virtual ~UserPrompt() = default;
    virtual PromptAnswer ShowMessage(std::string_view text, PromptButtons buttons,
                                     PromptOptions options = {}) = 0;
    // Shows a message with an OK button without waiting for the user, so that a device thread
    // goes on; `stillWanted`, asked just before it shows, may withdraw it.
    virtual void Notify(std::string_view text, const std::function<bool()>& stillWanted = {}) {
        if (!stillWanted || stillWanted()) ShowMessage(text, PromptButtons::Ok);
    }
    // The program is closing: questions asked from now on, and those still waiting for an
    // answer, answer Cancel at once.
    virtual void Close() {}
};

// Shows nothing and answers OK: for callers that report failures their own way (tarnixctl's
// validation) and for runs without a person (benchmarks, screenshots).
class SilentPrompt final : public UserPrompt {
  public:
    PromptAnswer ShowMessage(std::string_view, PromptButtons, PromptOptions) override {
        return PromptAnswer::Ok;
    }
};

}  // namespace tarnix
