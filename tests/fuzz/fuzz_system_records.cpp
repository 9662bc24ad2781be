// The system records the doctor reads (the kernel's lock table, a udev database record, a logind
// session record, a sysfs device number), on any bytes: each parses without fault, and what it
// finds was in its input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/keyboard_nodes.h"
#include "device/udev_records.h"
#include "platform/lock_holders.h"
#include "platform/login_session.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (pid_t pid : tarnix::ParseFlockHolders(bytes, {8, 1, 5678}))
        Require(pid > 0 && bytes.find(std::to_string(pid)) != std::string_view::npos);
    if (tarnix::UdevRecordTagsUaccess(bytes))
        Require(bytes.find(":uaccess") != std::string_view::npos);
    const tarnix::SessionRecord session = tarnix::ParseSessionRecord(bytes);
    Require(session.seat.size() <= size && session.state.size() <= size);
    if (session.active) Require(bytes.find("ACTIVE=") != std::string_view::npos);
    if (tarnix::ParseDeviceNumber(bytes)) Require(bytes.find(':') != std::string_view::npos);
    return 0;
}
