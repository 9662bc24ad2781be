/*
 * Decides whether a login session is the active one on its seat by reading its logind record.
 * SessionActivityOf checks the folder, the id, the file and then the parsed fields in that order,
 * and the first check that fails returns Unknown with its reason. ParseSessionRecord judges
 * nothing: a missing field reaches the caller as an unset optional or an empty string.
 */
#include "platform/login_session.h"

#include <sys/stat.h>

#include "platform/file_io.h"

namespace tarnix {
namespace {

constexpr std::size_t kMaxSessionRecordBytes = 64 * 1024;

// A session id is a name of logind's, never a path.
bool IsSessionId(std::string_view id) {
    // The id becomes part of a file path, so the characters accepted below leave out '/' and '.':
    // "c2" passes, "../x" does not.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

SessionRecord ParseSessionRecord(std::string_view record) {
    SessionRecord parsed;
    // Each round takes one line. The last may lack its newline: find then gives npos, substr takes
    // the rest, and the break ends the loop.
    while (!record.empty()) {
        const std::size_t end = record.find('\n');
        const std::string_view line = record.substr(0, end);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            const std::string_view key = line.substr(0, equals);
            const std::string_view value = line.substr(equals + 1);
            // Other values change nothing, so a record without a usable ACTIVE line stays unset,
            // which is not the same as inactive.
            if (key == "ACTIVE" && (value == "1" || value == "0")) parsed.active = value == "1";
            if (key == "SEAT") parsed.seat = value;
            if (key == "STATE") parsed.state = value;
        }
        if (end == std::string_view::npos) break;
        record.remove_prefix(end + 1);
    }
    return parsed;
}

SessionActivity SessionActivityOf(const std::string& sessionsFolder,
                                  const std::optional<std::string>& sessionId) {
    using Status = SessionActivity::Status;
    struct stat st {};
    if (::stat(sessionsFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {Status::Unknown, "logind is not running here (no " + sessionsFolder + ")"};
    if (!sessionId || sessionId->empty())
        return {Status::Unknown, "XDG_SESSION_ID is not set: this is not a login session"};
    if (!IsSessionId(*sessionId)) return {Status::Unknown, "XDG_SESSION_ID is not a session id"};
    const std::string file = sessionsFolder + "/" + *sessionId;
    const FileRead read = ReadFileBounded(file, kMaxSessionRecordBytes);
    if (read.status != FileRead::Status::Ok)
        return {Status::Unknown, "logind has no readable record of session " + *sessionId};
    const SessionRecord record = ParseSessionRecord(read.bytes);
    // This asks whether ACTIVE was given at all. Its value is read only after the seat check, so
    // an active session without a seat is still Unknown.
    if (!record.active)
        return {Status::Unknown, "the record of session " + *sessionId + " does not say"};
    if (record.seat.empty()) {
        return {Status::Unknown, "session " + *sessionId +
                                     " has no seat (a remote login): uaccess gives the keyboard "
                                     "to the user at the seat only"};
    }
    const std::string where = "session " + *sessionId + " on " + record.seat;
    if (*record.active) return {Status::Active, where + " is active"};
    return {Status::Inactive, where + " is not the active one (state " +
                                  (record.state.empty() ? std::string("unknown") : record.state) +
                                  ")"};
}

}  // namespace tarnix
