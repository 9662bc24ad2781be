/*
 * Turns a write intent into an ordered list of named steps and sends them one by one, stopping at
 * the first that fails. StepsOf builds the list: key maps and macro image first, then lighting,
 * then key colours. SendIntent records the intent before the first request, runs the steps between
 * two batch markers and files their names under written or not written. After a failure it
 * compares the link's write counter with its starting value to tell an untouched keyboard from a
 * partly written one.
 */
#include "model/intent_sender.h"

#include <algorithm>
#include <functional>

#include "model/macro.h"

namespace tarnix {
namespace {

// Profiles count from 0 in the code and from 1 in the text, so 1 reads as "profile 2".
std::string ProfileWord(int profile) {
    return "profile " + std::to_string(profile + 1);
}

// `beforeImage`: a block sent ahead of the macro image, which only takes keys off macros that
// move.
std::string PartName(const KeyMapPart& part, bool beforeImage) {
    if (part.kind == KeyMapPart::Kind::Image) return "the macros";
    const std::string name = "the key map of " + ProfileWord(part.profile);
    return beforeImage ? name + " (keys taken off moving macros)" : name;
}

// The result ends the sentence SendIntent builds, so it has no capital and no full stop.
std::string Reason(DevResult result) {
    switch (result) {
        case kDevRefusedFF:
        case kDevRefusedFE:
            return "it refused a request";
        case kDevWriteFailed:
            return "a request could not be sent";
        default:
            return "it did not answer, or it left";
    }
}

// One part of the write: what it is called and how it is sent.
struct Step {
    std::string name;
    std::function<DevResult()> send;
};

// The steps keep a reference to `link` and must not outlive it. `held` is read only when the
// intent has key maps.
std::vector<Step> StepsOf(DeviceLink& link, const WriteIntent& intent, const KeyMapMemory& held) {
    std::vector<Step> steps;
    if (intent.keyMaps) {
        const DeviceState& state = link.State();
        const KeyBlock defaultBlock = state.DefaultKeyBlock();
        const unsigned blockLength = state.keyBlockLength;
        // first() requires that keyBlockLength is no larger than the default block.
        std::vector<KeyMapPart> parts =
            PlanKeyMapWrite(held, *intent.keyMaps,
                            std::span<const std::uint8_t>(defaultBlock).first(blockLength),
                            state.keyCount, intent.rewrite);
        // True while an image is still to come. In a plan of block, image, block only the first
        // block gets the note about moving macros; without an image no block does.
        bool imageAhead = std::any_of(parts.begin(), parts.end(), [](const KeyMapPart& p) {
            return p.kind == KeyMapPart::Kind::Image;
        });
        for (KeyMapPart& part : parts) {
            if (part.kind == KeyMapPart::Kind::Image) imageAhead = false;
            // `part` is captured by copy because `parts` is gone by the time SendIntent runs the
            // step.
            steps.push_back({PartName(part, imageAhead), [&link, part] {
                                 return part.kind == KeyMapPart::Kind::Image
                                            ? link.DevWriteMacroImage(part.bytes)
                                            : link.DevWriteKeyBlock(
                                                  part.bytes, static_cast<unsigned>(part.profile));
                             }});
        }
    }
    for (const SettingsBatch& batch : intent.lighting) {
        // front() below needs at least one write.
        if (batch.empty()) continue;
        // Only the first write's address names the profile, so a batch should stay within one
        // profile's record. Addresses from kLightingRecordSize to just below twice that give 1,
        // shown as "profile 2".
        const int profile = batch.front().address / kLightingRecordSize;
        steps.push_back({"the lighting of " + ProfileWord(profile), [&link, batch] {
                             for (const SettingsWrite& write : batch) {
                                 const DevResult result =
                                     link.DevWriteSettings(write.bytes, write.address);
                                 // Writes already sent are not undone, which is why a cut part is
                                 // described as "or only in part".
                                 if (result != kDevOk) return result;
                             }
                             return kDevOk;
                         }});
    }
    for (const KeyColourBatch& batch : intent.colours) {
        steps.push_back({"the key colours of " + ProfileWord(batch.profile), [&link, batch] {
                             for (const KeyColourWrite& write : batch.writes) {
                                 const DevResult result = link.DevWriteKeyColors(
                                     write.bytes, write.firstKey,
                                     static_cast<unsigned>(batch.profile));
                                 if (result != kDevOk) return result;
                             }
                             return kDevOk;
                         }});
    }
    return steps;
}

}  // namespace

std::string JoinParts(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined by "and", so two parts give "a and b". One part stands alone,
        // and an empty list gives an empty text.
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

std::string DescribeWrite(const WriteReport& report) {
    switch (report.outcome) {
        case WriteReport::Outcome::Written:
            return "The keyboard holds " + JoinParts(report.written) + ".";
        case WriteReport::Outcome::NotWritten:
            return "Nothing was written to the keyboard: " + report.reason + ".";
        case WriteReport::Outcome::PartlyWritten:
            break;
    }
    std::string text = "The keyboard took only part of the write: " + report.reason + ".";
    // No part is complete when the very first one was cut.
    if (!report.written.empty()) text += " Written: " + JoinParts(report.written) + ".";
    return text + " Not written (or only in part): " + JoinParts(report.notWritten) + ".";
}

WriteReport SendIntent(DeviceLink& link, const std::string& dataFolder, const WriteIntent& intent,
                       const KeyMapMemory& held) {
    // The outcome starts as NotWritten, so the early return for an unrecorded intent sets only the
    // reason and the names.
    WriteReport report;
    std::vector<Step> steps = StepsOf(link, intent, held);
    if (steps.empty()) {
        report.outcome = WriteReport::Outcome::Written;
        static_cast<void>(ClearWriteIntent(dataFolder));
        return report;
    }
    if (dataFolder.empty() || !RecordWriteIntent(dataFolder, intent)) {
        report.reason = "its intent could not be recorded in " + dataFolder;
        for (const Step& step : steps)
            report.notWritten.push_back(step.name);
        return report;
    }
    const unsigned writesBefore = link.WritesSent();
    // The batch markers' results are not looked at: the writes between them decide.
    static_cast<void>(link.DevBeginBatch());
    // After the loop this is the index of the failed step, or steps.size() when all went through.
    std::size_t done = 0;
    DevResult failure = kDevOk;
    for (; done < steps.size(); ++done) {
        failure = steps[done].send();
        if (failure != kDevOk) break;
        report.written.push_back(steps[done].name);
    }
    // Reached after a failure too, so the batch is ended on both paths.
    static_cast<void>(link.DevEndBatch());
    if (done == steps.size()) {
        report.outcome = WriteReport::Outcome::Written;
        static_cast<void>(ClearWriteIntent(dataFolder));
        return report;
    }
    for (std::size_t i = done; i < steps.size(); ++i)
        report.notWritten.push_back(steps[i].name);
    report.reason = "the keyboard did not take " + steps[done].name + ": " + Reason(failure);
    // Refused at its very first request, or never sent: the keyboard holds what it held.
    const bool nothingReached =
        link.WritesSent() == writesBefore ||
        (link.WritesSent() == writesBefore + 1 &&
         (failure == kDevRefusedFF || failure == kDevRefusedFE));
    // With the counter at 10 before the batch, 10 means nothing was sent and 11 with a refusal
    // means the only request was turned down. 11 without an answer counts as partly written, since
    // the keyboard may have acted on it.
    if (nothingReached) {
        report.outcome = WriteReport::Outcome::NotWritten;
        static_cast<void>(ClearWriteIntent(dataFolder));
    } else {
        report.outcome = WriteReport::Outcome::PartlyWritten;
    }
    return report;
}

}  // namespace tarnix
