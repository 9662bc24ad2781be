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

}  // namespace tarnix::testing
