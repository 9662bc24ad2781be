#include "device/device_link.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/lock_holders.h"

namespace tarnix {
namespace {

enum Command : std::uint8_t {
    kBeginBatch = 1,
    kEndBatch = 2,
    kReadStatus = 3,
    kWriteStatus = 4,
    kReadSettings = 5,
    kWriteSettings = 6,
    kReadKeyBlock = 7,
    kWriteKeyBlock = 8,
    kReadMacroImage = 9,
    kWriteMacroImage = 10,
    kPreparedCommand = 12,
    kReadDefaultKeyBlock = 15,
    kReadKeyColors = 16,
    kWriteKeyColors = 17,
    kEnterBootMode = 0xEE,
};

constexpr unsigned kProfileCount = 3;
constexpr unsigned kKeyColorBytesPerProfile = 512;
constexpr std::chrono::milliseconds kSettleDelay{10};
// Bounds the discarding of stale reports, so a keyboard that floods us cannot hold a caller.
constexpr int kMaxDiscardedReports = 64;

// Status, settings, key block, macro image and key colour writes change the keyboard.
bool IsWriteCommand(std::uint8_t command) {
    return command == kWriteStatus || command == kWriteSettings || command == kWriteKeyBlock ||
           command == kWriteMacroImage || command == kWriteKeyColors;
}

std::uint16_t Low16(std::uint32_t address) {
    return static_cast<std::uint16_t>(address & 0xFFFF);
}

// Commands 2 and 12 let the keyboard settle before they are sent.
void SettleBefore(std::uint8_t command) {
    if (command == kEndBatch || command == kPreparedCommand)
        std::this_thread::sleep_for(kSettleDelay);
}

}  // namespace

DeviceLink::DeviceLink(HidRoots roots)
    : roots_(roots), commandDevice_(std::move(roots)), transport_(commandDevice_) {}

DeviceLink::DeviceLink(CommandTransport& transport)
    : roots_(HidRoots::FromEnvironment()), commandDevice_(roots_), transport_(transport) {}

bool DeviceLink::UseProcessLockOfNode() {
    if (processLock_ && processLockNode_ == transport_.Path()) return true;
    std::string error;
    const std::optional<std::string> file = InterprocessLock::LockFileFor(transport_.Path(), error);
    if (!file) {
        ReportLockProblem(error);
        return false;
    }
    processLockNode_ = transport_.Path();
    processLock_ = std::make_unique<InterprocessLock>(*file);
    // Another node, another lock file: its generation says nothing of what was seen before.
    generationKnown_ = false;
    return true;
}

bool DeviceLink::LockOutOtherProcesses() {
    if (!UseProcessLockOfNode()) return false;
    if (processLock_->Held()) return true;
    if (processLock_->Acquire(LockWait())) {
        TookProcessLock();
        return true;
    }
    if (!processLock_->Problem().empty()) ReportLockProblem(processLock_->Problem());
    return false;
}

void DeviceLink::TookProcessLock() {
    const std::uint64_t generation = processLock_->Generation();
    if (generationKnown_ && generation != leftGeneration_) changedElsewhere_ = true;
    generationRaised_ = false;
}

void DeviceLink::RaiseGenerationBeforeWriting(const CommandReport& request) {
    if (generationRaised_ || !IsWriteCommand(request[ReportOffsets::kCommand])) return;
    // Before the first write, not after the last: a process killed part-way has still told the
    // next one that the keyboard changed.
    processLock_->RaiseGeneration();
    generationRaised_ = true;
}

void DeviceLink::LetGoOfProcessLock() {
    if (!processLock_ || !processLock_->Held()) return;
    // Whoever takes the lock next learns from the raised generation that the keyboard changed.
    leftGeneration_ = processLock_->Generation();
    generationKnown_ = true;
    processLock_->Release();
}

HoldResult DeviceLink::HoldKeyboard(std::chrono::milliseconds wait,
                                    const std::function<void(const std::vector<pid_t>&)>& waiting) {
    HoldResult result;
    if (!state_.devicePresent) {
        result.failure = HoldFailure::Absent;
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (!operations_.Enter(wait)) {
        result.failure = HoldFailure::Busy;
        return result;
    }
    KeyboardHold hold(this);  // leaves the operation on every early return
    std::unique_lock lock(deviceLock_);
    if (!UseProcessLockOfNode()) {
        result.failure = HoldFailure::Unusable;
        result.problem = reportedLockProblem_;
        return result;
    }
    if (!processLock_->Held()) {
        if (!processLock_->TryAcquire()) {
            if (!processLock_->Problem().empty()) {
                result.failure = HoldFailure::Unusable;
                result.problem = processLock_->Problem();
                return result;
            }
            const LockHolders holders = LockHoldersOf(processLock_->File());
            // Waited for without DeviceLock: the connection monitor takes it to open a keyboard
            // that arrives. The operation entered above keeps this process's other threads away
            // from the process lock meanwhile.
            lock.unlock();
            if (waiting) waiting(holders.pids);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const bool acquired =
                processLock_->Acquire(std::max(left, std::chrono::milliseconds(0)));
            lock.lock();
            if (!acquired) {
                result.failure = HoldFailure::Busy;
                result.holders = LockHoldersOf(processLock_->File()).pids;
                return result;
            }
        }
        TookProcessLock();
    }
    result.hold = std::move(hold);
    return result;
}

void DeviceLink::ReportLockProblem(const std::string& problem) {
    // Said once per lock, not on every exchange that fails because of it.
    if (problem == reportedLockProblem_) return;
    reportedLockProblem_ = problem;
    std::fprintf(stderr, "%s: %s; the keyboard cannot be reached\n", program_invocation_short_name,
                 problem.c_str());
}

// A report that does not answer the request by what the keyboard repeats (Answers) is the answer
// to another request: one that came after its own read had given up, or one the keyboard sent in
// place of this one's. Taking it would hand this request another request's data or status.
// A keyboard that repeats nothing gives no way to tell: the first report after the request is
// taken, so a late reply to an earlier request that arrives after DiscardWaitingReports ran is
// taken for this one's. That is the price of such a keyboard; the command byte alone still tells
// replies of different commands apart.
bool DeviceLink::ReadReplyTo(const CommandReport& request, std::span<std::uint8_t> reply,
                             std::size_t& bytesRead) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts_.readMs);
    for (int i = 0; i < kMaxDiscardedReports; ++i) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!transport_.Read(reply, bytesRead, std::max<int>(0, static_cast<int>(left.count()))))
            break;
        const std::span<const std::uint8_t> got = reply.first(std::min(bytesRead, reply.size()));
        const ReplyEcho echo = state_.replyEcho;
        if (!Answers(got, request, echo)) continue;
        if (echo == ReplyEcho::Unknown) LearnReplyEcho(request, got);
        return true;
    }
    bytesRead = 0;
    return false;
}

// Learnt from a status read: its request carries a length, so its reply tells a keyboard that
// repeats the whole header from one that repeats only the command. Every connection reads the
// status block early (the monitor's probe; the arrival's reads, after the default key block);
// until then a reply in any of the three shapes is taken.
void DeviceLink::LearnReplyEcho(const CommandReport& request, std::span<const std::uint8_t> reply) {
    if (request[ReportOffsets::kCommand] != kReadStatus) return;
    state_.replyEcho = EchoShownBy(reply, request);
}

void DeviceLink::DiscardWaitingReports() {
    CommandReport stale{};
    std::size_t read = 0;
    for (int i = 0; i < kMaxDiscardedReports && transport_.Read(stale, read, 0); ++i) {
    }
}

KeyboardHold& KeyboardHold::operator=(KeyboardHold&& other) noexcept {
    if (this != &other) {
        Release();
        link_ = std::exchange(other.link_, nullptr);
    }
    return *this;
}

void KeyboardHold::Release() {
    if (DeviceLink* link = std::exchange(link_, nullptr)) link->operations_.Leave();
}

DevResult DeviceLink::DevTransact(std::span<const std::uint8_t> request,
                                  std::span<std::uint8_t> reply, std::size_t& bytesRead) {
    bytesRead = 0;
    if (!state_.devicePresent) return kDevNoReply;
    CommandReport report{};
    std::copy_n(request.begin(), std::min(request.size(), report.size()), report.begin());
    const OperationLock::Scope operation(operations_, LockWait());
    if (!operation) return kDevWriteFailed;
    for (int attempt = 1; attempt <= timeouts_.attempts; ++attempt) {
        std::lock_guard lock(deviceLock_);
        if (!LockOutOtherProcesses()) return kDevWriteFailed;
        RaiseGenerationBeforeWriting(report);
        // Replies that came after their reads had given up are dropped before the request goes
        // out; one that is still on its way is passed over by ReadReplyTo.
        DiscardWaitingReports();
        std::size_t written = 0;
        if (!transport_.Write(report, written, timeouts_.writeMs)) return kDevWriteFailed;
        if (ReadReplyTo(report, reply, bytesRead)) return kDevOk;
    }
    return kDevNoReply;
}

DevResult DeviceLink::DevSendOnly(std::span<const std::uint8_t> request) {
    if (!state_.devicePresent) return kDevNoReply;
    CommandReport report{};
    std::copy_n(request.begin(), std::min(request.size(), report.size()), report.begin());
    const OperationLock::Scope operation(operations_, LockWait());
    if (!operation) return kDevNoReply;
    std::lock_guard lock(deviceLock_);
    if (!LockOutOtherProcesses()) return kDevNoReply;
    std::size_t written = 0;
    return transport_.Write(report, written, timeouts_.writeMs) ? kDevOk : kDevNoReply;
}

DevResult DeviceLink::Exchange(const CommandReport& request, CommandReport& reply) {
    if (state_.devicePresent) SettleBefore(request[ReportOffsets::kCommand]);
    if (IsWriteCommand(request[ReportOffsets::kCommand])) ++writesSent_;
    reply.fill(0);
    std::size_t bytesRead = 0;
    const DevResult result = DevTransact(request, reply, bytesRead);
    return result == kDevOk ? StatusOf(reply) : result;
}

DevResult DeviceLink::Chunked(std::uint8_t command, Direction direction, std::uint32_t base,
                              std::span<std::uint8_t> readBuffer,
                              std::span<const std::uint8_t> writeBuffer, bool lengthIsKeyBlock) {
    const std::size_t capacity =
        direction == Direction::Read ? readBuffer.size() : writeBuffer.size();
    // The key-block length is read afresh before every chunk; the buffer bounds it either way.
    const auto total = [&] {
        return std::min<std::size_t>(lengthIsKeyBlock ? state_.keyBlockLength.load() : capacity,
                                     capacity);
    };
    if (total() == 0) return kDevOk;
    if (!state_.devicePresent) return kDevNoReply;
    // The whole transfer is one operation: no other thread's or process's exchange comes
    // between its chunks.
    const OperationLock::Scope operation(operations_, LockWait());
    if (!operation) return kDevWriteFailed;
    CommandReport reply{};
    for (std::size_t position = 0; position < total(); position += kCommandPayloadSize) {
        const std::size_t length = std::min(kCommandPayloadSize, total() - position);
        const std::span<const std::uint8_t> payload = direction == Direction::Write
                                                          ? writeBuffer.subspan(position, length)
                                                          : std::span<const std::uint8_t>{};
        const CommandReport request =
            BuildRequest(command, static_cast<std::uint8_t>(length),
                         Low16(base + static_cast<std::uint32_t>(position)), payload);
        const DevResult result = Exchange(request, reply);
        if (result != kDevOk) return result;
        if (direction == Direction::Read) {
            std::copy_n(reply.begin() + ReportOffsets::kPayload, length,
                        readBuffer.begin() + position);
        }
    }
    return kDevOk;
}

// From here to DevEndBatch the keyboard is this thread's: other threads and processes wait. A
// caller that never ends its batch holds it until the batch has been idle for
// LockBounds::batchIdleMs.
DevResult DeviceLink::DevBeginBatch() {
    if (!state_.devicePresent) return kDevNoReply;
    if (!operations_.BeginBatch(LockWait(), std::chrono::milliseconds(lockBounds_.batchIdleMs)))
        return kDevWriteFailed;
    CommandReport reply{};
    return Exchange(BuildRequest(kBeginBatch, 0, 0), reply);
}

DevResult DeviceLink::DevEndBatch() {
    CommandReport reply{};
    const DevResult result = Exchange(BuildRequest(kEndBatch, 0, 0), reply);
    operations_.EndBatch();
    return result;
}

DevResult DeviceLink::DevSimpleCommand(std::uint8_t command) {
    CommandReport reply{};
    return Exchange(BuildRequest(command, 0, 0), reply);
}

DevResult DeviceLink::DevReadStatus(StatusBlock& block) {
    CommandReport reply{};
    const DevResult result = Exchange(BuildRequest(kReadStatus, kStatusBlockSize, 0), reply);
    if (result == kDevOk)
        std::copy_n(reply.begin() + ReportOffsets::kPayload, block.size(), block.begin());
    return result;
}

DevResult DeviceLink::DevWriteStatus(const StatusBlock& block) {
    CommandReport reply{};
    return Exchange(BuildRequest(kWriteStatus, kStatusBlockSize, 0, block), reply);
}

DevResult DeviceLink::DevReadSettings(std::span<std::uint8_t, kCommandPayloadSize> out,
                                      std::uint8_t length, std::uint16_t address) {
    CommandReport reply{};
    const DevResult result = Exchange(BuildRequest(kReadSettings, length, address), reply);
    if (result == kDevOk)
        std::copy_n(reply.begin() + ReportOffsets::kPayload, out.size(), out.begin());
    return result;
}

DevResult DeviceLink::DevWriteSettings(std::span<const std::uint8_t> data, std::uint16_t address) {
    data = data.first(std::min(data.size(), kCommandPayloadSize));
    CommandReport reply{};
    return Exchange(
        BuildRequest(kWriteSettings, static_cast<std::uint8_t>(data.size()), address, data), reply);
}

DevResult DeviceLink::DevReadKeyBlock(std::span<std::uint8_t> out, unsigned profile) {
    if (profile >= kProfileCount) return kDevBadProfile;
    return Chunked(kReadKeyBlock, Direction::Read, profile * state_.keyBlockLength, out, {}, true);
}

DevResult DeviceLink::DevWriteKeyBlock(std::span<const std::uint8_t> block, unsigned profile) {
    if (profile >= kProfileCount) return kDevBadProfile;
    return Chunked(kWriteKeyBlock, Direction::Write, profile * state_.keyBlockLength, {}, block,
                   true);
}

DevResult DeviceLink::DevReadMacroImage(std::span<std::uint8_t> out) {
    return Chunked(kReadMacroImage, Direction::Read, 0, out, {}, false);
}

DevResult DeviceLink::DevWriteMacroImage(std::span<const std::uint8_t> image) {
    return Chunked(kWriteMacroImage, Direction::Write, 0, {}, image, false);
}

DevResult DeviceLink::DevReadDefaultKeyBlock(std::span<std::uint8_t> out) {
    return Chunked(kReadDefaultKeyBlock, Direction::Read, 0, out, {}, true);
}

DevResult DeviceLink::DevReadKeyColors(std::span<std::uint8_t, kCommandPayloadSize> out,
                                       std::uint8_t length, unsigned firstKey, unsigned profile) {
    const std::uint32_t address = profile * kKeyColorBytesPerProfile + firstKey * 3;
    CommandReport reply{};
    const DevResult result = Exchange(BuildRequest(kReadKeyColors, length, Low16(address)), reply);
    if (result == kDevOk)
        std::copy_n(reply.begin() + ReportOffsets::kPayload, out.size(), out.begin());
    return result;
}

DevResult DeviceLink::DevWriteKeyColors(std::span<const std::uint8_t> data, unsigned firstKey,
                                        unsigned profile) {
    data = data.first(std::min(data.size(), kCommandPayloadSize));
    const std::uint32_t address = profile * kKeyColorBytesPerProfile + firstKey * 3;
    CommandReport reply{};
    return Exchange(
        BuildRequest(kWriteKeyColors, static_cast<std::uint8_t>(data.size()), Low16(address), data),
        reply);
}

DevResult DeviceLink::DevEnterBootMode() {
    // The boot loader request carries no checksum.
    CommandReport request{};
    request[ReportOffsets::kReportId] = kCommandReportId;
    request[ReportOffsets::kCommand] = kEnterBootMode;
    request[ReportOffsets::kLength] = kEnterBootMode;
    if (!state_.devicePresent) return kDevNoReply;
    const OperationLock::Scope operation(operations_, LockWait());
    if (!operation) return kDevNoReply;
    std::lock_guard lock(deviceLock_);
    if (!LockOutOtherProcesses()) return kDevNoReply;
    DiscardWaitingReports();
    std::size_t written = 0;
    const bool sent = transport_.Write(request, written, timeouts_.writeMs);
    // A keyboard that goes to its boot loader leaves without a word, and the read ends when its
    // node goes away. One that stays answers only to refuse; a caller that went on as if it had
    // left would wait for a boot loader that never comes.
    CommandReport reply{};
    std::size_t bytesRead = 0;
    const bool answered = sent && ReadReplyTo(request, reply, bytesRead);
    if (!sent) return kDevNoReply;
    return answered ? StatusOf(reply) : kDevOk;
}

int DeviceLink::DevGetActiveProfile() {
    const int cached = state_.activeProfile;
    if (cached >= 0) return cached;
    StatusBlock status{};
    if (DevReadStatus(status) != kDevOk) return -1;
    const int profile = status[StatusFields::kActiveProfile];
    if (profile >= static_cast<int>(kProfileCount))
        return -1;  // never hand out a profile that does not exist
    state_.activeProfile = profile;
    return profile;
}

void DeviceLink::DevSetActiveProfile(int profile) {
    if (profile < 0) return;
    StatusBlock status{};
    if (DevReadStatus(status) != kDevOk) return;
    status[StatusFields::kActiveProfile] = static_cast<std::uint8_t>(profile);
    const bool written = DevWriteStatus(status) == kDevOk;
    state_.activeProfile = written ? status[StatusFields::kActiveProfile] : -1;
}

}  // namespace tarnix
