// What a write of several parts means the keyboard to hold (its key maps and macros, lighting
// writes, per-key colours), kept in the user's data folder from before its first request until
// the keyboard holds all of it. A write that was cut (killed, refused, unplugged) leaves it
// behind: whoever meets the keyboard next can say that it may hold a part-write and finish it.
// The file is written crash-safe and read with bounds: it is outside input like any other file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lighting/key_colour_table.h"
#include "lighting/lighting_record.h"
#include "model/key_map_plan.h"

namespace tarnix {

inline constexpr std::string_view kWriteIntentName = "unfinished-write.json";
// Far more than the largest write: a full macro image and every other area, written as hex.
inline constexpr std::size_t kMaxWriteIntentBytes = 1024 * 1024;

struct WriteIntent {
    std::string operation;  // what was being written: "tarnixctl import", "Apply", ...
    std::optional<KeyMapMemory> keyMaps;  // the whole key maps and macros to hold
    Rewrite rewrite;                      // what of them is sent even if it seems there
    std::vector<SettingsBatch> lighting;
    std::vector<KeyColourBatch> colours;
    bool operator==(const WriteIntent& other) const {
        return operation == other.operation && keyMaps == other.keyMaps &&
               lighting == other.lighting && colours == other.colours;
    }
};

std::string FormatWriteIntent(const WriteIntent& intent);
// The intent a text describes; nothing when it is not one, or not a sound one.
std::optional<WriteIntent> ParseWriteIntent(std::string_view text);

std::string WriteIntentPath(const std::string& dataFolder);
[[nodiscard]] bool RecordWriteIntent(const std::string& dataFolder, const WriteIntent& intent);
// The intent a cut write left behind. A file that cannot be read as one is set aside (so it is
// not met again) and reported as an intent of unknown content: the keyboard may still hold a
// part-write.
struct LeftIntent {
    bool present = false;
    std::optional<WriteIntent> intent;  // nothing when the file was damaged
};
LeftIntent LeftWriteIntent(const std::string& dataFolder);
// True when no intent is left afterwards.
bool ClearWriteIntent(const std::string& dataFolder);

}  // namespace tarnix
