/*
 * Turns one line of text into one call on the firmware model or the device hooks, and the outcome
 * into one answer line. Execute strips the line end, splits the words and picks a branch by the
 * first; Fault, Dump and Set get the words after it. Arguments are parsed and range-checked before
 * the call that uses them, so a line answered with a usage error has changed nothing. A fault
 * command only arms something: it shows when later requests reach Firmware::HandleRequest.
 */
#include "control.h"

#include "parse.h"

namespace tarnix_sim {

namespace {

// The hooks report success as an empty string, so an empty failure becomes "ok" and anything else
// follows "error " as the reason.
std::string Done(const std::string& failure) {
    return failure.empty() ? std::string("ok") : "error " + failure;
}

std::string Error(std::string_view reason) {
    return "error " + std::string(reason);
}

}  // namespace

std::string Control::Execute(std::string_view line) {
    // Takes off any mix of the two characters, so "\r\n" goes as well as "\n". A bare line end
    // leaves nothing and is answered as an empty command.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return Error("empty command");
    const std::string_view command = words[0];
    // These are views into the caller's line, valid for this call only. The subspan needs at least
    // one word, which the check above ensures.
    const std::span<const std::string_view> rest = std::span(words).subspan(1);

    if (command == "plug" || command == "unplug") {
        if (!rest.empty()) return Error("usage: " + std::string(command));
        return Done(command == "plug" ? device_.Plug() : device_.Unplug());
    }
    if (command == "event") {
        // A wrong number of words becomes nullopt just like a bad number, so a single test answers
        // both.
        const auto usage = rest.size() == 1 ? ParseNumber(rest[0], kMaxEventUsage) : std::nullopt;
        if (!usage) return Error("usage: event USAGE (0 to 0x1FFF)");
        return Done(device_.SendEvent(static_cast<std::uint16_t>(*usage)));
    }
    if (command == "fault") return Fault(rest);
    if (command == "latency") {
        const auto ms = rest.size() == 1 ? ParseNumber(rest[0], 60000) : std::nullopt;
        if (!ms) return Error("usage: latency MS (0 to 60000)");
        firmware_.SetLatency(std::chrono::milliseconds(*ms));
        return "ok";
    }
    if (command == "dump") return Dump(rest);
    if (command == "set") return Set(rest);
    if (command == "reset") {
        if (!rest.empty()) return Error("usage: reset");
        firmware_.ResetToFactory();
        return "ok";
    }
    if (command == "help") {
        return "ok commands: plug, unplug, event, fault (noreply COUNT [AT], late MS [AT], "
               "refuse 0xFF|0xFE AT, unplug AT, other AT, clear), latency, dump, set (firmware, "
               "profile), reset";
    }
    return Error("unknown command '" + std::string(command) + "'");
}

std::string Control::Fault(std::span<const std::string_view> words) {
    const std::string_view kind = words.empty() ? std::string_view() : words[0];
    // Reads the word at index as a request position, and only if it is the last word: "unplug 3"
    // passes with at(1), "unplug 3 4" does not. Zero is refused because the firmware adds the
    // value to the count of requests already handled, and that request is past.
    auto at = [&](std::size_t index) -> std::optional<unsigned> {
        if (words.size() != index + 1) return std::nullopt;
        const auto n = ParseNumber(words[index], 1'000'000);
        if (!n || *n == 0) return std::nullopt;
        return static_cast<unsigned>(*n);
    };
    // An optional last word: the request from now (1 = the next) that the fault aims at.
    auto optionalAt = [&](std::size_t index) -> std::optional<unsigned> {
        return words.size() == index ? std::optional<unsigned>(1) : at(index);
    };
    if (kind == "noreply") {
        // "noreply 2 3" loses the replies to the third and fourth request from now. A COUNT of 0
        // is accepted and loses none.
        const auto count = words.size() >= 2 ? ParseNumber(words[1], 1'000'000) : std::nullopt;
        const auto n = optionalAt(2);
        if (!count || !n) return Error("usage: fault noreply COUNT [AT] (AT from 1)");
        firmware_.DropReplies(static_cast<unsigned>(*count), *n);
        return "ok";
    }
    if (kind == "late") {
        const auto ms = words.size() >= 2 ? ParseNumber(words[1], 600'000) : std::nullopt;
        // at(2) is also empty when the word is absent, so it may only be asked once a third word
        // exists.
        if (!ms || (words.size() > 2 && !at(2))) {
            return Error("usage: fault late MS [AT] (MS 0 to 600000, AT from 1)");
        }
        // The two forms differ: without AT the delay waits for the next reply that is sent, with
        // AT it belongs to one request and is spent even if that request gets no reply.
        if (words.size() == 2) {
            firmware_.DelayNextReply(std::chrono::milliseconds(*ms));
        } else {
            firmware_.DelayReplyTo(*at(2), std::chrono::milliseconds(*ms));
        }
        return "ok";
    }
    if (kind == "refuse") {
        const auto status = words.size() >= 2 ? ParseNumber(words[1], 255) : std::nullopt;
        const auto n = at(2);
        if (!status || (*status != kStatusRefused && *status != kStatusBadChecksum) || !n) {
            return Error("usage: fault refuse 0xFF|0xFE AT (AT from 1)");
        }
        firmware_.RefuseRequest(*n, static_cast<std::uint8_t>(*status));
        return "ok";
    }
    if (kind == "unplug") {
        const auto n = at(1);
        if (!n) return Error("usage: fault unplug AT (AT from 1)");
        firmware_.UnplugAtRequest(*n);
        return "ok";
    }
    if (kind == "other") {
        const auto n = at(1);
        if (!n) return Error("usage: fault other AT (AT from 1)");
        firmware_.AnswerWithStaleReply(*n);
        return "ok";
    }
    // With extra words, "clear" falls through to the usage answer.
    if (kind == "clear" && words.size() == 1) {
        firmware_.ClearFaults();
        return "ok";
    }
    return Error("usage: fault noreply|late|refuse|unplug|other|clear ...");
}

std::string Control::Dump(std::span<const std::string_view> words) {
    if (words.empty() || words.size() > 2) return Error("usage: dump AREA [PROFILE]");
    const auto area = MemoryAreaByName(words[0]);
    if (!area) {
        return Error("unknown area '" + std::string(words[0]) +
                     "' (status, lighting, keyblock, macro, colors, default)");
    }
    if (words.size() == 1) return "ok " + ToHex(firmware_.Memory(*area));
    // ProfileMemory would give an empty span here, which would read as "ok" with no bytes.
    if (!Firmware::HasProfiles(*area)) {
        return Error("area '" + std::string(words[0]) + "' has no profiles");
    }
    const auto profile = ParseNumber(words[1], Firmware::kProfiles - 1);
    if (!profile) return Error("profile must be 0, 1 or 2");
    return "ok " + ToHex(firmware_.ProfileMemory(*area, static_cast<unsigned>(*profile)));
}

std::string Control::Set(std::span<const std::string_view> words) {
    if (words.size() == 2 && words[0] == "firmware") {
        const auto version = ParseNumber(words[1], 0xFFFF);
        if (!version) return Error("firmware version must be 0 to 0xFFFF");
        // This version outlives a reset, because the factory content does not include the version
        // bytes.
        firmware_.SetFirmwareVersion(static_cast<std::uint16_t>(*version));
        return "ok";
    }
    if (words.size() == 2 && words[0] == "profile") {
        const auto profile = ParseNumber(words[1], Firmware::kProfiles - 1);
        if (!profile) return Error("profile must be 0, 1 or 2");
        // The result can be ignored: the parse limit already keeps the profile in range.
        firmware_.SetActiveProfile(static_cast<unsigned>(*profile));
        return "ok";
    }
    return Error("usage: set firmware N | set profile P");
}

}  // namespace tarnix_sim
