// A TextLookup from a fixed table, answering "#Error" for keys it does not hold.
#pragma once

#include <map>
#include <string>

#include "ui/text/text_lookup.h"

namespace tarnix::testing {

class FakeTexts final : public TextLookup {
  public:
    using Table = std::map<std::string, std::string, std::less<>>;
    explicit FakeTexts(Table texts) : texts_(std::move(texts)) {}
    std::string Text(std::string_view key) const override {
        const auto it = texts_.find(key);
        return it == texts_.end() ? "#Error" : it->second;
    }

  private:
    Table texts_;
};

// The messages the model's keyboard operations show, each as a few words of its own.
inline FakeTexts::Table ModelMessages() {
    return {{"EXTRA_MACRO_TOO_LONG", "too long"},
            {"EXTRA_PROFILE_SPACE_TIGHT", "no names"},
            {"MACRO_NEW_PREFIX", "Macro"},
            {"MAIN_PROMPT_INPORT", "not restored"},
            {"MAIN_NO_DEVICE_PROMPT", "no keyboard"},
            {"MAIN_PROMPT_RESTORE_FAILED", "restore failed"},
            {"MAIN_PROMPT_WRITE_UNREAD", "write unread?"},
            {"PROFILE_FORMAT_ERROR", "bad %s"}};
}

}  // namespace tarnix::testing
