// The request line a later start hands to the running program, on any bytes: a request that
// parses formats into a line that fits the limit and parses back to the same request.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/single_instance.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckParsed(std::string_view line) {
    const std::optional<tarnix::InstanceRequest> request = tarnix::ParseInstanceRequest(line);
    if (!request) return;
    const std::string formatted = tarnix::FormatInstanceRequest(*request);
    Require(formatted.size() <= tarnix::kMaxRequestLength && formatted.ends_with('\n'));
    Require(tarnix::ParseInstanceRequest(formatted) == request);
    // One line only: what parses never holds a line break before its end.
    std::string_view body = line;
    if (body.ends_with('\n')) body.remove_suffix(1);
    Require(body.find('\n') == std::string_view::npos);
    Require(formatted.substr(0, formatted.size() - 1).size() <= body.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckParsed(bytes);
    // The server parses what came up to and with the first line end.
    if (const std::size_t end = bytes.find('\n'); end != std::string_view::npos) {
        CheckParsed(bytes.substr(0, end + 1));
    }
    return 0;
}
