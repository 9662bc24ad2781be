// Whether this user's login session is the active one on its seat, from the records logind keeps
// under /run/systemd/sessions: udev's "uaccess" tag gives a node to the active session's user
// only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

inline constexpr std::string_view kLogindSessionsFolder = "/run/systemd/sessions";

// The fields of one session record ("KEY=value" lines) that tell its state.
struct SessionRecord {
    std::optional<bool> active;  // ACTIVE=1 or 0
    std::string seat;            // SEAT, empty for a session without a seat (a remote login)
    std::string state;           // STATE: "active", "online" or "closing"
};

SessionRecord ParseSessionRecord(std::string_view record);

struct SessionActivity {
    enum class Status { Active, Inactive, Unknown };
    Status status = Status::Unknown;
    std::string detail;  // what was found, or why it is not known
};

// The activity of session `sessionId` (XDG_SESSION_ID; nothing when unset) from the records in
// `sessionsFolder`. Without logind, or without a session, the answer is Unknown with the reason.
SessionActivity SessionActivityOf(const std::string& sessionsFolder,
                                  const std::optional<std::string>& sessionId);

}  // namespace tarnix
