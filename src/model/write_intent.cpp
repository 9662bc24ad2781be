/*
 * Turns a pending set of keyboard writes into JSON text and back, and keeps it as a single file in
 * the data folder. RecordWriteIntent stores the file, LeftWriteIntent reports what an earlier run
 * left there, and ClearWriteIntent removes it. Parsing is all or nothing: each helper returns
 * nothing on a wrong type, size or range, and ParseWriteIntent then refuses the whole document, so
 * a partial intent is not handed on. The formatter and the parser share member names and the
 * lower-case hex form, and must change together.
 */
#include "model/write_intent.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/file_io.h"
#include "platform/set_aside.h"

namespace tarnix {
namespace {

using nlohmann::json;

// Bounds of what a sound intent holds: the largest macro image, key block and report.
constexpr std::size_t kMaxImageBytes = 0xFFFF;
constexpr std::size_t kMaxBlockBytes = 512;
constexpr std::size_t kMaxReportBytes = 56;
// Limits both the number of batches in a list and the number of writes within one batch.
constexpr std::size_t kMaxWrites = 4096;

// A member of an object, or null: a const json's operator[] must not meet a missing member.
const json& At(const json& object, const char* name) {
    // Static, because callers keep the returned reference. Since null is not an object, looking up
    // a member of a missing member gives null again instead of failing.
    static const json kNothing;
    if (!object.is_object()) return kNothing;
    const auto found = object.find(name);
    return found == object.end() ? kNothing : *found;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // High half first, so 0x3c becomes "3c"; Bytes reads the digits in the same order.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// The reverse of Hex. Empty text gives an empty vector, which is a valid result and differs from
// the nothing returned on failure.
std::optional<std::vector<std::uint8_t>> Bytes(const json& value, std::size_t maxBytes) {
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    // Two digits make one byte, so an odd length cannot be valid. The limit is checked before the
    // vector is allocated.
    if (text.size() % 2 != 0 || text.size() / 2 > maxBytes) return std::nullopt;
    // Capital digits are refused, as Hex does not write them.
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        // Checked before the halves are joined, because -1 marks a bad digit. For "3c" the halves
        // 3 and 12 give 3 * 16 + 12 = 60.
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

std::optional<long> NumberIn(const json& object, const char* name, long low, long high) {
    const json& value = At(object, name);
    // Numbers written as text or with a fraction are refused, and so is a missing member, which
    // arrives here as null.
    if (!value.is_number_integer()) return std::nullopt;
    const long number = value.get<long>();
    if (number < low || number > high) return std::nullopt;
    return number;
}

std::optional<KeyMapMemory> KeyMapsOf(const json& value) {
    const json& blocks = At(value, "blocks");
    // The count must be exactly three, because the loop below indexes the array without further
    // checks.
    if (!blocks.is_array() || blocks.size() != 3) return std::nullopt;
    KeyMapMemory memory;
    const auto image = Bytes(At(value, "image"), kMaxImageBytes);
    if (!image) return std::nullopt;
    memory.image = *image;
    for (std::size_t p = 0; p < 3; ++p) {
        const auto block = Bytes(blocks[p], kMaxBlockBytes);
        if (!block) return std::nullopt;
        memory.blocks[p] = *block;
    }
    return memory;
}

std::optional<SettingsBatch> LightingBatchOf(const json& value) {
    if (!value.is_array() || value.size() > kMaxWrites) return std::nullopt;
    SettingsBatch batch;
    for (const json& write : value) {
        // The upper bound makes the cast to 16 bits below lossless.
        const auto address = NumberIn(write, "address", 0, 0xFFFF);
        const auto bytes = Bytes(At(write, "bytes"), kMaxReportBytes);
        if (!address || !bytes) return std::nullopt;
        batch.push_back({static_cast<std::uint16_t>(*address), *bytes});
    }
    return batch;
}

std::optional<KeyColourBatch> ColourBatchOf(const json& value) {
    // NumberIn copes with a value that is not an object, so a malformed batch ends as nothing.
    const auto profile = NumberIn(value, "profile", 0, 2);
    const json& writes = At(value, "writes");
    if (!profile || !writes.is_array() || writes.size() > kMaxWrites) return std::nullopt;
    KeyColourBatch batch{static_cast<int>(*profile), {}};
    for (const json& write : writes) {
        const auto firstKey = NumberIn(write, "firstKey", 0, 511);
        const auto bytes = Bytes(At(write, "bytes"), kMaxReportBytes);
        if (!firstKey || !bytes) return std::nullopt;
        batch.writes.push_back({static_cast<unsigned>(*firstKey), *bytes});
    }
    return batch;
}

}  // namespace

std::string FormatWriteIntent(const WriteIntent& intent) {
    // Both lists are written even when empty, because ParseWriteIntent refuses a document without
    // them. The key maps are optional and are left out when there are none.
    json document = {{"format", "tarnix-unfinished-write"},
                     {"version", 1},
                     {"operation", intent.operation},
                     {"lighting", json::array()},
                     {"colours", json::array()}};
    if (intent.keyMaps) {
        // Three plain strings in braces become a JSON array, whereas the name and value pairs
        // around them become objects.
        document["keyMaps"] = {{"image", Hex(intent.keyMaps->image)},
                               {"blocks",
                                {Hex(intent.keyMaps->blocks[0]), Hex(intent.keyMaps->blocks[1]),
                                 Hex(intent.keyMaps->blocks[2])}}};
    }
    for (const SettingsBatch& batch : intent.lighting) {
        // Starts as an explicit array so that an empty batch is written as [] and not as null,
        // which LightingBatchOf would refuse.
        json writes = json::array();
        for (const SettingsWrite& write : batch)
            writes.push_back({{"address", write.address}, {"bytes", Hex(write.bytes)}});
        document["lighting"].push_back(writes);
    }
    for (const KeyColourBatch& batch : intent.colours) {
        json writes = json::array();
        for (const KeyColourWrite& write : batch.writes)
            writes.push_back({{"firstKey", write.firstKey}, {"bytes", Hex(write.bytes)}});
        document["colours"].push_back({{"profile", batch.profile}, {"writes", writes}});
    }
    return document.dump(1) + "\n";
}

std::optional<WriteIntent> ParseWriteIntent(std::string_view text) {
    if (text.size() > kMaxWriteIntentBytes) return std::nullopt;
    // With exceptions off, broken JSON yields a discarded value. It is not an object, so At
    // returns null for its members and the format check below refuses it.
    const json document = json::parse(text, nullptr, false);
    const json& lighting = At(document, "lighting");
    const json& colours = At(document, "colours");
    if (At(document, "format") != "tarnix-unfinished-write" || At(document, "version") != 1 ||
        !At(document, "operation").is_string() || !lighting.is_array() || !colours.is_array() ||
        lighting.size() > kMaxWrites || colours.size() > kMaxWrites) {
        return std::nullopt;
    }
    WriteIntent intent;
    intent.operation = At(document, "operation").get<std::string>().substr(0, 80);
    // An absent or null member means there are no key maps to write, but one that is present and
    // malformed refuses the whole intent.
    if (!At(document, "keyMaps").is_null()) {
        intent.keyMaps = KeyMapsOf(At(document, "keyMaps"));
        if (!intent.keyMaps) return std::nullopt;
    }
    // Batches and their writes keep the order in which they were recorded.
    for (const json& batch : lighting) {
        auto parsed = LightingBatchOf(batch);
        if (!parsed) return std::nullopt;
        intent.lighting.push_back(std::move(*parsed));
    }
    for (const json& batch : colours) {
        auto parsed = ColourBatchOf(batch);
        if (!parsed) return std::nullopt;
        intent.colours.push_back(std::move(*parsed));
    }
    return intent;
}

std::string WriteIntentPath(const std::string& dataFolder) {
    return dataFolder + "/" + std::string(kWriteIntentName);
}

bool RecordWriteIntent(const std::string& dataFolder, const WriteIntent& intent) {
    // The folder has to exist before the file can be written; if making it fails, no write is
    // attempted.
    return MakeFolders(dataFolder) &&
           WriteFileAtomically(WriteIntentPath(dataFolder), FormatWriteIntent(intent));
}

LeftIntent LeftWriteIntent(const std::string& dataFolder) {
    const std::string path = WriteIntentPath(dataFolder);
    const FileRead read = ReadFileBounded(path, kMaxWriteIntentBytes);
    // A missing file is the normal case of nothing left over, so it is kept apart from the
    // failures below.
    if (read.status == FileRead::Status::Missing) return {};
    std::optional<WriteIntent> intent;
    if (read.status == FileRead::Status::Ok) intent = ParseWriteIntent(read.bytes);
    // Covers a file that cannot be read or is too large as well as one that does not parse. The
    // outcome is ignored on purpose: the caller gets the same answer either way, true without an
    // intent, meaning that a file was there but told nothing usable.
    if (!intent) static_cast<void>(SetAsideDamagedFile(path));
    return {true, std::move(intent)};
}

bool ClearWriteIntent(const std::string& dataFolder) {
    const std::string path = WriteIntentPath(dataFolder);
    // A file that is already gone counts as cleared, so calling this twice succeeds. False means
    // that the file is still there.
    return ::unlink(path.c_str()) == 0 || !PathExists(path);
}

}  // namespace tarnix
