// Message boxes, as the Qt-free core asks for them; the program shows them, tests script them.
#pragma once

#include <string_view>

namespace tarnix {

enum class PromptButtons { Ok, OkCancel, YesNo };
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
