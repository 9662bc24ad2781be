// The link to the keyboard's command interface: the open interface (CommandDevice, or another
// CommandTransport that every exchange goes through instead), the lock that serialises every
// exchange on it (DeviceLock), what is known about the keyboard (DeviceState), and one
// operation per command. Every operation returns a DevResult and may be called from any thread.
// A chunked transfer, and a batch from DevBeginBatch to DevEndBatch, keep the keyboard to their
// thread and keep other processes off it from start to end, so nothing comes between their
// exchanges; a batch must end on the thread that began it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "device/command_report.h"
#include "device/command_transport.h"
#include "device/device_state.h"
#include "device/hid_device.h"
#include "device/operation_lock.h"
#include "platform/interprocess_lock.h"

namespace tarnix {

struct ExchangeTimeouts {
    int writeMs = 1000;
    int readMs = 300;
    int attempts = 4;
};

class DeviceLink;

// How long a whole operation waits for another process's to end before it gives up.
inline constexpr std::chrono::milliseconds kHoldWait{60000};

// The keyboard kept to one thread of this process, and from every other process, for a whole
// operation (a read, its change and its write); let go when it ends.
class KeyboardHold {
  public:
    KeyboardHold() = default;
    KeyboardHold(KeyboardHold&& other) noexcept : link_(std::exchange(other.link_, nullptr)) {}
    KeyboardHold& operator=(KeyboardHold&& other) noexcept;
    ~KeyboardHold() { Release(); }
    explicit operator bool() const { return link_ != nullptr; }
    void Release();

  private:
    friend class DeviceLink;
    explicit KeyboardHold(DeviceLink* link) : link_(link) {}
    DeviceLink* link_ = nullptr;
};

enum class HoldFailure {
    None,
    Absent,    // no keyboard
    Busy,      // another process (or thread) kept it for the whole wait
    Unusable,  // the lock cannot be had at all (see `problem`)
};

struct HoldResult {
    KeyboardHold hold;
    HoldFailure failure = HoldFailure::None;
    std::vector<pid_t> holders;  // with Busy: the processes that hold the keyboard, when known
    std::string problem;         // with Unusable: why
};

struct LockBounds {
    // How long an operation waits for another thread's or process's operation to end before it
    // fails as a write that did not complete (another may hold the keyboard for a whole batch).
    int waitMs = 10000;
    // A batch that has sent nothing for this long lapses: its caller went away without ending it.
    int batchIdleMs = 2000;
};

class DeviceLink {
  public:
    explicit DeviceLink(HidRoots roots = HidRoots::FromEnvironment());
    // Exchanges go through `transport` (which outlives the link) instead of CommandDevice.
    explicit DeviceLink(CommandTransport& transport);

    HidDevice& CommandDevice() { return commandDevice_; }
    std::mutex& DeviceLock() { return deviceLock_; }
    const DeviceState& State() const { return state_; }
    // For the state's writers only: the connection monitor, the arrival reads and whoever sets
    // it up before they start.
    DeviceState& StateWriter() { return state_; }
    const HidRoots& Roots() const { return roots_; }

    // Sends one report (padded or cut to 64 bytes) and reads its reply, the report that repeats
    // what the keyboard repeats of a request (State().replyEcho); 1, 0 or -1 only.
    [[nodiscard]] DevResult DevTransact(std::span<const std::uint8_t> request,
                                        std::span<std::uint8_t> reply, std::size_t& bytesRead);
    // Sends one report and reads nothing: 1 when the write completed, else 0.
    [[nodiscard]] DevResult DevSendOnly(std::span<const std::uint8_t> request);

    [[nodiscard]] DevResult DevBeginBatch();                           // command 1
    [[nodiscard]] DevResult DevEndBatch();                             // command 2
    [[nodiscard]] DevResult DevReadStatus(StatusBlock& block);         // command 3
    [[nodiscard]] DevResult DevWriteStatus(const StatusBlock& block);  // command 4
    // Command 5: always copies the 56 payload bytes of the reply, whatever `length` asked for.
    [[nodiscard]] DevResult DevReadSettings(std::span<std::uint8_t, kCommandPayloadSize> out,
                                            std::uint8_t length, std::uint16_t address);
    [[nodiscard]] DevResult DevWriteSettings(std::span<const std::uint8_t> data,
                                             std::uint16_t address);                         // 6
    [[nodiscard]] DevResult DevReadKeyBlock(std::span<std::uint8_t> out, unsigned profile);  // 7
    [[nodiscard]] DevResult DevWriteKeyBlock(std::span<const std::uint8_t> block,
                                             unsigned profile);                       // 8
    [[nodiscard]] DevResult DevReadMacroImage(std::span<std::uint8_t> out);           // 9
    [[nodiscard]] DevResult DevWriteMacroImage(std::span<const std::uint8_t> image);  // 10
    [[nodiscard]] DevResult DevSimpleCommand(std::uint8_t command);                   // 11-14
    [[nodiscard]] DevResult DevReadDefaultKeyBlock(std::span<std::uint8_t> out);      // 15
    [[nodiscard]] DevResult DevReadKeyColors(std::span<std::uint8_t, kCommandPayloadSize> out,
                                             std::uint8_t length, unsigned firstKey,
                                             unsigned profile);  // 16
    [[nodiscard]] DevResult DevWriteKeyColors(std::span<const std::uint8_t> data, unsigned firstKey,
                                              unsigned profile);  // 17
    // 0xEE: 1 when the request was written and the keyboard did not refuse it.
    [[nodiscard]] DevResult DevEnterBootMode();

    // The active profile 0-2 from the cache or the status block, -1 when it cannot be read.
    int DevGetActiveProfile();
    // Makes `profile` the keyboard's active profile; a negative profile does nothing.
    void DevSetActiveProfile(int profile);

    // Keeps the keyboard for a whole operation: other threads of this process and other
    // processes wait until the hold ends. Waits up to `wait`; when another process holds the
    // keyboard now, `waiting` hears who first (an empty list when that cannot be told).
    [[nodiscard]] HoldResult HoldKeyboard(
        std::chrono::milliseconds wait,
        const std::function<void(const std::vector<pid_t>&)>& waiting = {});
    // Whether another process wrote to the keyboard since this one last let go of it: what
    // this process read before may no longer be what the keyboard holds. Stays set until
    // SeenAsItIs, which a read of the keyboard's configuration calls under its hold.
    bool ChangedElsewhere() const { return changedElsewhere_; }
    void SeenAsItIs() { changedElsewhere_ = false; }
    // Another program said it changed the keyboard (it may not take the lock: a reset).
    void MarkChangedElsewhere() { changedElsewhere_ = true; }

    // How many requests that change the keyboard's memory were sent, answered or not.
    unsigned WritesSent() const { return writesSent_; }

    // Shorter timeouts for tests that exercise many timeouts.
    void SetTimeouts(ExchangeTimeouts timeouts) { timeouts_ = timeouts; }
    // Set before the link is used from more than one thread.
    void SetLockBounds(LockBounds bounds) { lockBounds_ = bounds; }

  private:
    enum class Direction { Read, Write };
    DevResult Exchange(const CommandReport& request, CommandReport& reply);
    DevResult Chunked(std::uint8_t command, Direction direction, std::uint32_t base,
                      std::span<std::uint8_t> readBuffer, std::span<const std::uint8_t> writeBuffer,
                      bool lengthIsKeyBlock);
    // Reads until a reply that answers `request` arrives or the read timeout has passed;
    // reports that answer other requests are passed over. While the keyboard's echo is not known
    // the reply to a status read teaches it.
    bool ReadReplyTo(const CommandReport& request, std::span<std::uint8_t> reply,
                     std::size_t& bytesRead);
    void LearnReplyEcho(const CommandReport& request, std::span<const std::uint8_t> reply);
    void DiscardWaitingReports();
    // Takes the lock that keeps other processes off the keyboard, unless it is held already; the
    // caller holds DeviceLock inside an operation (operations_), and the lock is let go when the
    // keyboard becomes free of operations.
    // False also when the lock cannot be had at all (no private runtime folder, a lock file that
    // cannot be opened); that is said on standard error, once per cause.
    bool LockOutOtherProcesses();
    // The process lock of the open node, made anew when the node changed; false (said on
    // standard error) when it cannot be had.
    bool UseProcessLockOfNode();
    // The write generation when the process lock was taken and when it is let go.
    void TookProcessLock();
    void LetGoOfProcessLock();
    void RaiseGenerationBeforeWriting(const CommandReport& request);
    friend class KeyboardHold;
    void ReportLockProblem(const std::string& problem);
    std::chrono::milliseconds LockWait() const {
        return std::chrono::milliseconds(lockBounds_.waitMs);
    }

    HidRoots roots_;
    HidDevice commandDevice_;
    CommandTransport& transport_;
    std::mutex deviceLock_;
    DeviceState state_;
    ExchangeTimeouts timeouts_;
    LockBounds lockBounds_;
    std::unique_ptr<InterprocessLock> processLock_;
    std::string processLockNode_;
    std::string reportedLockProblem_;
    std::atomic<unsigned> writesSent_{0};
    bool generationRaised_ = false;  // while the process lock is held
    bool generationKnown_ = false;   // leftGeneration_ is that of the current lock file
    std::uint64_t leftGeneration_ = 0;
    std::atomic<bool> changedElsewhere_{false};
    // Declared last: its watchdog lets go of processLock_, so it ends first.
    OperationLock operations_{[this] { LetGoOfProcessLock(); }};
};

}  // namespace tarnix
