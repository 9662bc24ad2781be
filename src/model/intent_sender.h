// Sends a write of several parts (key maps and macros, lighting, per-key colours) as one
// recorded intent: the intent goes to the user's data folder before the first request, the key
// maps go in the order that never leaves a key on a macro nobody assigned it (key_map_plan.h),
// and the intent is cleared once the keyboard holds all of it. A write that is cut leaves the
// intent, and its report says what was and was not written.
#pragma once

#include <string>
#include <vector>

#include "device/device_link.h"
#include "model/write_intent.h"

namespace tarnix {

struct WriteReport {
    enum class Outcome {
        Written,        // the keyboard holds all of it
        NotWritten,     // nothing reached the keyboard
        PartlyWritten,  // some parts did: the intent is left for a repair
    };
    Outcome outcome = Outcome::NotWritten;
    std::vector<std::string> written;     // "the macros", "the key map of profile 2", ...
    std::vector<std::string> notWritten;  // including the part that was cut
    std::string reason;  // why it stopped, for a person: "the keyboard did not take ...: ..."
    bool Complete() const { return outcome == Outcome::Written; }
};

// "a, b and c"
std::string JoinParts(const std::vector<std::string>& parts);
// What was and was not written, in a sentence or three, e.g. "The keyboard took only part of
// the write: the keyboard did not take the key map of profile 2: it refused a request. Written:
// the macros. Not written (or only in part): the key map of profile 2 and the lighting of
// profile 1."
std::string DescribeWrite(const WriteReport& report);

// Sends `intent` to the keyboard, which holds `held` now (its key maps and macros, when the
// intent changes them). The caller holds the keyboard (DeviceLink::HoldKeyboard). Nothing is
// sent when the intent cannot be recorded first.
WriteReport SendIntent(DeviceLink& link, const std::string& dataFolder, const WriteIntent& intent,
                       const KeyMapMemory& held);

}  // namespace tarnix
