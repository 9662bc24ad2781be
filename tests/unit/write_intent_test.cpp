// The record a write keeps of what it means the keyboard to hold: it reads back as written, a
// damaged or outlandish one is never taken for a sound one, and it is gone once cleared.
#include "model/write_intent.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"

namespace tarnix {
namespace {

WriteIntent FullIntent() {
    WriteIntent intent;
    intent.operation = "tarnixctl import";
    intent.keyMaps = KeyMapMemory{{0xAA, 0x55, 0x10, 0x00}, {{{1, 2, 3}, {}, {4, 5, 6}}}};
    intent.lighting = {{{42, {1, 5}}, {84, {9}}}};
    intent.colours = {{2, {{0, {255, 0, 0}}, {18, {0, 255, 0}}}}};
    return intent;
}

TEST(WriteIntent, ReadsBackAsWrittenAndIsGoneOnceCleared) {
    const testing::TempFolder folder;
    const std::string data = folder.File("data");
    EXPECT_FALSE(LeftWriteIntent(data).present);
    ASSERT_TRUE(RecordWriteIntent(data, FullIntent()));
    const LeftIntent left = LeftWriteIntent(data);
    ASSERT_TRUE(left.present);
    ASSERT_TRUE(left.intent);
    EXPECT_EQ(*left.intent, FullIntent());
    EXPECT_TRUE(ClearWriteIntent(data));
    EXPECT_FALSE(LeftWriteIntent(data).present);
    EXPECT_TRUE(ClearWriteIntent(data));  // nothing left is as good as cleared
}

TEST(WriteIntent, ADamagedRecordIsReportedAsUnknownAndSetAside) {
    const std::string sound = FormatWriteIntent(FullIntent());
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = sound;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string damaged[] = {
        sound.substr(0, sound.size() / 2),                    // cut short
        replaced("tarnix-unfinished-write", "something-else"),  // not ours
        replaced("\"version\": 1", "\"version\": 2"),
        replaced("010203", "0102x3"),                       // not hex
        replaced("010203", "01020"),                        // half a byte
        replaced("\"address\": 42", "\"address\": 70000"),  // beyond the area
        replaced("\"profile\": 2", "\"profile\": 3"),
        replaced("\"firstKey\": 18", "\"firstKey\": -1"),
        replaced("\"010203\"", "\"" + std::string(2 * 513, 'a') + "\""),  // a block too long
        "[]",
    };
    for (const std::string& text : damaged)
        EXPECT_FALSE(ParseWriteIntent(text)) << text.substr(0, 120);

    const testing::TempFolder folder;
    folder.Write("unfinished-write.json", damaged[0]);
    const LeftIntent left = LeftWriteIntent(folder.Folder());
    EXPECT_TRUE(left.present);
    EXPECT_FALSE(left.intent);
    EXPECT_FALSE(std::filesystem::exists(folder.File("unfinished-write.json")));
}

}  // namespace
}  // namespace tarnix
