#include "in_process_keyboard.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "device/keyboard_arrival.h"

namespace tarnix::testing {
namespace {

using tarnix_sim::Effect;
using tarnix_sim::kReportSize;

// The keyboard comes back this long after it was sent into boot mode, as tarnix-sim's does.
constexpr std::chrono::seconds kBootModeAbsence{1};

// Names the keyboard for the lock that keeps other processes off it: no two in-process
// keyboards, in this process or another, share one.
std::string UniquePath() {
    static std::atomic<unsigned> next{0};
    return "in-process keyboard " + std::to_string(::getpid()) + "-" + std::to_string(next++);
}

}  // namespace

InProcessKeyboard::InProcessKeyboard(const tarnix_sim::FirmwareConfig& config)
    : path_(UniquePath()), productId_(config.product_id), firmware_(config) {}

bool InProcessKeyboard::PresentLocked() {
    if (!present_ && returnFromBoot_ && Clock::now() >= *returnFromBoot_) {
        returnFromBoot_.reset();
        present_ = true;
    }
    return present_;
}

void InProcessKeyboard::LeaveLocked(std::optional<Clock::time_point> returnAt) {
    ++generation_;
    present_ = false;
    returnFromBoot_ = returnAt;
    replies_.clear();  // what was on its way leaves with the keyboard
}

std::optional<std::uint64_t> InProcessKeyboard::PluggedGeneration() {
    std::lock_guard lock(mutex_);
    if (!PresentLocked()) return std::nullopt;
    return generation_;
}

bool InProcessKeyboard::Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
                              std::optional<int>) {
    bytesWritten = 0;
    std::lock_guard lock(mutex_);
    if (!PresentLocked()) return false;
    // As on the device node: only the command report reaches the firmware; other reports are
    // taken and ignored.
    if (!report.empty() && report.size() <= kReportSize &&
        report[0] == tarnix_sim::kCommandReportId) {
        tarnix_sim::Report request{};
        std::copy(report.begin(), report.end(), request.begin());
        requests_.push_back(tarnix_sim::ToHex(request));
        const tarnix_sim::Outcome outcome = firmware_.HandleRequest(request);
        if (outcome.reply)
            replies_.emplace(std::pair(Clock::now() + outcome.delay, repliesSent_++),
                             *outcome.reply);
        if (outcome.effect == Effect::kUnplug) LeaveLocked(std::nullopt);
        if (outcome.effect == Effect::kBootMode) LeaveLocked(Clock::now() + kBootModeAbsence);
    }
    bytesWritten = report.size();
    return true;
}

bool InProcessKeyboard::Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                             std::optional<int> timeoutMs) {
    bytesRead = 0;
    std::unique_lock lock(mutex_);
    if (!PresentLocked()) return false;
    // Replies come only from this keyboard's own writes, so with nothing on its way a read
    // without a timeout would never end: it fails instead.
    const Clock::time_point now = Clock::now();
    const std::optional<Clock::time_point> deadline =
        timeoutMs ? std::optional(now + std::chrono::milliseconds(*timeoutMs)) : std::nullopt;
    const bool arrives =
        !replies_.empty() && (!deadline || replies_.begin()->first.first <= *deadline);
    if (!arrives) {
        lock.unlock();
        if (deadline) std::this_thread::sleep_until(*deadline);
        return false;
    }
    const Clock::time_point readyAt = replies_.begin()->first.first;
    if (readyAt > now) {
        lock.unlock();
        std::this_thread::sleep_until(readyAt);
        lock.lock();
        if (!PresentLocked() || replies_.empty()) return false;
    }
    const tarnix_sim::Report reply = replies_.begin()->second;
    replies_.erase(replies_.begin());
    bytesRead = std::min(buffer.size(), reply.size());
    std::copy_n(reply.begin(), bytesRead, buffer.begin());
    return true;
}

std::string InProcessKeyboard::Control(const std::string& command) {
    std::lock_guard lock(mutex_);
    return control_.Execute(command);
}

std::vector<std::uint8_t> InProcessKeyboard::Dump(const std::string& what) {
    const std::string answer = Control("dump " + what);
    if (!answer.starts_with("ok ")) return {};
    return tarnix_sim::ParseHex(std::string_view(answer).substr(3))
        .value_or(std::vector<std::uint8_t>{});
}

std::vector<std::string> InProcessKeyboard::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void InProcessKeyboard::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// The hooks run inside Control, with the keyboard's mutex held.
std::string InProcessKeyboard::Hooks::Plug() {
    keyboard_.returnFromBoot_.reset();
    keyboard_.present_ = true;
    return {};
}

std::string InProcessKeyboard::Hooks::Unplug() {
    keyboard_.LeaveLocked(std::nullopt);
    return {};
}

std::string InProcessKeyboard::Hooks::SendEvent(std::uint16_t) {
    return "the in-process keyboard has no event interface";
}

bool ConnectInProcess(DeviceLink& link, const InProcessKeyboard& keyboard,
                      std::span<const std::uint8_t> fallbackDefaultBlock) {
    RecordArrivedKeyboard(link.StateWriter(), keyboard.ProductId());
    link.StateWriter().SetDefaultKeyBlockStart(fallbackDefaultBlock);
    return ReadArrivalState(link);
}

}  // namespace tarnix::testing
