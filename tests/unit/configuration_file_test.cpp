/*
 * Checks the text form of a keyboard configuration from both sides. One test builds a
 * configuration in memory, formats it, parses that text and formats the result again, so the
 * writer and the reader are held against each other. The other starts from one valid text,
 * replaces a single fragment for each case, and expects the parser to return nothing and to report
 * the path and the reason. Both parse through the same helper and the same fixed texts.
 */
#include "model/configuration_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_texts.h"
#include "model/macro.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

const testing::FakeTexts kTexts(testing::ModelMessages());

// An empty result means the text was refused, and `error` then tells where and why.
std::optional<Configuration> Parse(std::string_view text, ConfigurationError& error) {
    return ParseConfiguration(text, kTexts, error);
}

// The configuration of a keyboard as export reads it: the macros come back from the image the
// keyboard holds, with the longest name and pause it keeps.
Configuration ExportedConfiguration() {
    MacroList written(2);
    written[0].SetName(std::u16string(kMacroNameUnits - 1, u'n'));
    written[0].cycleCount = 3;
    written[0].actionCount = 4;
    written[0].actions[0] = {0, 42, 0};   // LSHIFT
    written[0].actions[1] = {10, 30, 0};  // A
    // A pause, a key index, and 1 for a release. 1230 is a multiple of 10, so the image keeps it
    // as it is; 1234 would come back as 1230.
    written[0].actions[2] = {1230, 30, 1};
    written[0].actions[3] = {kMaxMacroDelayMs, 42, 1};
    // The emoji lies outside the basic plane and takes two UTF-16 units, so the name also tests
    // that a surrogate pair survives the way to text and back.
    written[1].SetName(u"Smile \U0001F600");
    written[1].cycleCount = 1;
    written[1].actionCount = 1;
    written[1].actions[0] = {50, 48, 0};  // B

    Configuration configuration;
    configuration.macros = DecodeMacroImage(BuildMacroImage(written, true), kTexts);
    const std::pair<const char*, const char*> keys[] = {
        {"B", "key:C"},   {"C", "disabled"},   {"D", "stop-macro"}, {"E", "mouse:left"},
        {"F", "media:0"}, {"H", "function:3"}, {"G1", "macro:1"},   {"G2", "macro:2"},
    };
    std::vector<ConfiguredKey>& profileKeys = configuration.profiles[1].keys;
    for (const auto& [name, action] : keys) {
        std::u16string text;
        const std::optional<int> index = KeyRecordNamed(name, kTexts);
        // The macros have to be decoded before this loop, because actions such as "macro:2" are
        // looked up among them.
        const std::optional<KeyAssignment> record =
            ActionNamed(action, kTexts, configuration.macros, &text);
        // A name or action that does not resolve is left out without a failure here; the count of
        // keys at the end of the round-trip test catches it.
        if (index && record) profileKeys.push_back({*index, *record, text});
    }
    // Export lists a profile's keys by record index.
    std::sort(profileKeys.begin(), profileKeys.end(),
              [](const ConfiguredKey& a, const ConfiguredKey& b) { return a.index < b.index; });
    // Three different channel values, so that a reader and a writer that disagree on their order
    // give a different text.
    configuration.profiles[2].colours.emplace_back(0, Rgb{1, 2, 3});
    return configuration;
}

TEST(ConfigurationFile, WhatExportWritesImportsUnchanged) {
    const Configuration exported = ExportedConfiguration();
    ASSERT_EQ(exported.macros.size(), 2u);
    const std::string text = FormatConfiguration(exported);
    ConfigurationError error;
    const std::optional<Configuration> imported = Parse(text, error);
    ASSERT_TRUE(imported) << error.path << ": " << error.reason << "\n" << text;
    // Equal texts show that import changed nothing that is written, but not that everything is
    // written: a value left out of both texts would go unnoticed. The macros are therefore
    // compared field by field as well.
    EXPECT_EQ(FormatConfiguration(*imported), text);
    ASSERT_EQ(imported->macros.size(), exported.macros.size());
    for (std::size_t m = 0; m < exported.macros.size(); ++m) {
        const MacroRecord& macro = imported->macros[m];
        EXPECT_EQ(macro.Name(), exported.macros[m].Name()) << m;
        EXPECT_EQ(macro.cycleCount, exported.macros[m].cycleCount) << m;
        // Has to stop the test on a difference, since the loop below indexes both action lists
        // with one counter.
        ASSERT_EQ(macro.Actions().size(), exported.macros[m].Actions().size()) << m;
        for (std::size_t a = 0; a < macro.Actions().size(); ++a)
            EXPECT_EQ(macro.Actions()[a], exported.macros[m].Actions()[a]) << m << " " << a;
    }
    EXPECT_EQ(imported->profiles[1].keys.size(), 8u);
}

// A valid text with two macros; each case below spoils one part of it.
constexpr std::string_view kValid = R"({
  "format": "tarnix-keyboard-configuration",
  "version": 1,
  "profiles": [
    {"keys": {"B": "key:C", "G1": "macro:1"},
     "lighting": {"mode": 1, "brightness": 5, "speed": 2, "direction": 0, "multicolor": true,
                  "color": "FF0000", "reportRate": 0, "colorChoice": 0},
     "colors": {"A": "00FF00"}},
    {"keys": {}, "lighting": {"mode": 1, "brightness": 5, "speed": 2, "direction": 0,
     "multicolor": true, "color": "FF0000", "reportRate": 0, "colorChoice": 0}, "colors": {}},
    {"keys": {}, "lighting": {"mode": 1, "brightness": 5, "speed": 2, "direction": 0,
     "multicolor": true, "color": "FF0000", "reportRate": 0, "colorChoice": 0}, "colors": {}}
  ],
  "macros": [
    {"id": 1, "name": "Combo", "cycles": 2, "playMode": 0,
     "steps": ["press LSHIFT 0", "press A 50", "release A 0", "release LSHIFT 40950"]},
    {"id": 2, "name": "Two", "cycles": 1, "steps": ["press B 10"]}
  ]
})";

// Replaces the first occurrence only, so a fragment must be long enough to be found first at the
// place it is meant for: `"colors": {}}` stands in two profiles, and only with the closing bracket
// after it does it mean the third. A fragment that is not found gives a text that is no
// configuration, so the case fails on its path or reason instead of passing unnoticed.
std::string Spoilt(std::string_view from, std::string_view to) {
    std::string text(kValid);
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return "'" + std::string(from) + "' is not in the text";
    return text.replace(at, from.size(), to);
}

// Everything the keyboard cannot hold as the text gives it is refused, naming the entry, rather
// than written as something else.
TEST(ConfigurationFile, WhatTheKeyboardCannotHoldIsRefusedWithItsPath) {
    ConfigurationError error;
    // Without this, a mistake in the valid text itself would have every case refused for a reason
    // of its own.
    ASSERT_TRUE(Parse(kValid, error)) << error.path << ": " << error.reason;

    struct Case {
        const char* what;
        std::string text;
        std::string path;
        std::string reason;  // the start of the reason
    };
    const std::string noCode =
        "the keyboard cannot launch a program or type a text; only an archive (.fwc, tarnixctl "
        "restore) keeps such keys";
    // The values are chosen so that one rule refuses each. 40960 is a multiple of 10, so only the
    // upper limit can reject it, while 1234 is within the limit and fails on the step. "C" given
    // twice is a repeated member, reported at the object that holds it; "C" and "c" are different
    // members that name one key, so the path leads to the second spelling.
    const Case cases[] = {
        {"a launch key", Spoilt(R"("B": "key:C")", R"("F1": "launch:/usr/bin/app")"),
         "profiles[0].keys.F1", noCode},
        {"a text key", Spoilt(R"("B": "key:C")", R"("F2": "text:hello")"), "profiles[0].keys.F2",
         noCode},
        {"play mode 2", Spoilt(R"("playMode": 0)", R"("playMode": 2)"), "macros[0].playMode",
         "the keyboard does not keep a play mode; only 0 can be written"},
        {"play mode as a text", Spoilt(R"("playMode": 0)", R"("playMode": "0")"),
         "macros[0].playMode", "the keyboard does not keep a play mode"},
        {"a pause below 10 ms", Spoilt("press A 50", "press A 7"), "macros[0].steps[1]",
         "the keyboard keeps pauses in steps of 10 ms: 7 would become 0"},
        {"a pause between steps", Spoilt("release LSHIFT 40950", "release LSHIFT 1234"),
         "macros[0].steps[3]",
         "the keyboard keeps pauses in steps of 10 ms: 1234 would become 1230"},
        {"a pause above the longest", Spoilt("release LSHIFT 40950", "release LSHIFT 40960"),
         "macros[0].steps[3]", "a pause is 0 to 40950 ms"},
        {"a name the keyboard would cut", Spoilt(R"("Combo")", '"' + std::string(300, 'n') + '"'),
         "macros[0].name", "the keyboard keeps names of at most 249 characters"},
        {"an empty step", Spoilt(R"("press A 50")", R"("")"), "macros[0].steps[1]",
         "holds no step"},
        {"a step of blanks and a comment", Spoilt(R"("press B 10")", R"("  # later")"),
         "macros[1].steps[0]", "holds no step"},
        {"a key named twice", Spoilt(R"("B": "key:C")", R"("C": "key:A", "C": "key:B")"),
         "profiles[0].keys", "\"C\" is named twice"},
        {"a key named twice in two spellings",
         Spoilt(R"("B": "key:C")", R"("C": "key:A", "c": "key:B")"), "profiles[0].keys.c",
         "names a key named before"},
        {"macros twice", Spoilt(R"("version": 1,)", R"("version": 1, "macros": [],)"), "",
         "\"macros\" is named twice"},
        {"a colour named twice", Spoilt(R"("A": "00FF00")", R"("A": "00FF00", "A": "0000FF")"),
         "profiles[0].colors", "\"A\" is named twice"},
        {"a member of the second macro twice",
         Spoilt(R"("id": 2, "name": "Two")", R"("id": 2, "name": "Two", "name": "Three")"),
         "macros[1]", "\"name\" is named twice"},
        {"a lighting value of the third profile twice",
         Spoilt(R"("colorChoice": 0}, "colors": {}}
  ])",
                R"("colorChoice": 0, "speed": 1}, "colors": {}}
  ])"),
         "profiles[2].lighting", "\"speed\" is named twice"},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, so that an old path or reason cannot satisfy this one.
        error = {};
        EXPECT_FALSE(Parse(c.text, error)) << c.what;
        EXPECT_EQ(error.path, c.path) << c.what << ": " << error.reason;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the table may leave out the end of a long reason.
        EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << c.what << ": " << error.reason;
    }
}

}  // namespace
}  // namespace tarnix
