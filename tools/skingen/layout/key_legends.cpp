#include "layout/key_legends.h"

#include <array>
#include <utility>

#include "model/key_table.h"

namespace tarnix::skingen {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Names that a cap shows differently from the text of the language file.
const std::string* ReplacementOf(const std::string& name) {
    static const std::array<std::pair<std::string, std::string>, 5> kReplacements = {{
        {"Up Arrow", "\u2191"},
        {"Down Arrow", "\u2193"},
        {"Left Arrow", "\u2190"},
        {"Right Arrow", "\u2192"},
        {"Num Lock", "Num Lock"},
    }};
    for (const auto& [from, to] : kReplacements) {
        if (from == name) return &to;
    }
    return nullptr;
}

// Strips the side and block prefixes that the cap's place already tells.
std::string WithoutPrefix(std::string name) {
    for (const char* prefix : {"Left ", "Right ", "Num ", "ISO "}) {
        if (StartsWith(name, prefix)) return name.substr(std::string(prefix).size());
    }
    return name;
}

// A symbol key's name is its two symbols separated by a space, unshifted first.
bool IsSymbolPair(const std::string& name) {
    const std::size_t space = name.find(' ');
    return space != std::string::npos && space >= 1 && space <= 2 && name.size() - space - 1 >= 1 &&
           name.size() - space - 1 <= 2 && name.find(' ', space + 1) == std::string::npos;
}

}  // namespace

KeyLegend LegendOfName(const std::string& name) {
    if (const std::string* replacement = ReplacementOf(name)) return {*replacement, ""};
    const std::string text = WithoutPrefix(name);
    if (IsSymbolPair(text)) {
        const std::size_t space = text.find(' ');
        return {text.substr(0, space), text.substr(space + 1)};
    }
    return {text, ""};
}

KeyLegend LegendOf(const KeyCap& cap, const CIniFile& englishTexts) {
    switch (cap.kind) {
        case CapKind::GKey:
            return {"G" + std::to_string(cap.gKeyNumber), ""};
        case CapKind::Fn:
            return {"Fn", ""};
        case CapKind::Key:
            break;
    }
    const std::string key(KeySlotOf(cap.keyCode).languageKey);
    return LegendOfName(englishTexts.ReadString("TEXT", key, key));
}

}  // namespace tarnix::skingen
