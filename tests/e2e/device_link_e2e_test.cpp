// The command protocol through the real hidraw code against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <latch>
#include <thread>

#include "device/device_link.h"
#include "device/interface_match.h"
#include "scoped_env.h"
#include "simulator_process.h"
#include "temp_folder.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using testing::SimulatorProcess;

// Byte `index` of a logged request (hex line).
unsigned ByteOf(const std::string& hexLine, std::size_t index) {
    return static_cast<unsigned>(std::stoul(hexLine.substr(index * 2, 2), nullptr, 16));
}
unsigned AddressOf(const std::string& hexLine) {
    return ByteOf(hexLine, 5) | ByteOf(hexLine, 6) << 8;
}

class DeviceLinkE2e : public ::testing::Test {
  protected:
    explicit DeviceLinkE2e(std::vector<std::string> options = {})
        : sim_(options), link_(sim_.Roots()) {}
    void SetUp() override {
        TARNIX_REQUIRE_SIMULATOR(sim_);
        ASSERT_TRUE(Connect(link_));
        sim_.ClearRequests();
    }
    // Opens the keyboard's command interface on `device`, which `link` exchanges through, and
    // records the keyboard as present.
    bool Connect(DeviceLink& link, HidDevice& device) {
        if (!OpenKeyboardInterface(device, sim_.CommandNode(), KeyboardInterface::Command))
            return false;
        const KeyboardVariant variant = VariantOf(device.Attributes().productId);
        link.StateWriter().keyCount = variant.keyCount;
        link.StateWriter().keyBlockLength = variant.keyBlockLength;
        link.StateWriter().devicePresent = true;
        return true;
    }
    bool Connect(DeviceLink& link) { return Connect(link, link.CommandDevice()); }
    // The requests `operation` sends when it runs alone.
    std::vector<std::string> RequestsOf(const std::function<void()>& operation) {
        sim_.ClearRequests();
        operation();
        std::vector<std::string> requests = sim_.Requests();
        sim_.ClearRequests();
        return requests;
    }
    SimulatorProcess sim_;
    DeviceLink link_;
};

// Whether `log` is a sequence of whole copies of `first` and `second`, in any order.
::testing::AssertionResult WholeOperations(const std::vector<std::string>& log,
                                           const std::vector<std::string>& first,
                                           const std::vector<std::string>& second) {
    const auto startsAt = [&](std::size_t at, const std::vector<std::string>& operation) {
        return at + operation.size() <= log.size() &&
               std::equal(operation.begin(), operation.end(), log.begin() + at);
    };
    for (std::size_t at = 0; at < log.size();) {
        if (startsAt(at, first)) {
            at += first.size();
        } else if (startsAt(at, second)) {
            at += second.size();
        } else {
            return ::testing::AssertionFailure()
                   << "request " << at << " of " << log.size() << " (" << log[at].substr(0, 16)
                   << "...) begins no whole operation";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(DeviceLinkE2e, NothingIsSentWithoutAKeyboard) {
    link_.StateWriter().devicePresent = false;
    StatusBlock status{};
    EXPECT_EQ(link_.DevReadStatus(status), kDevNoReply);
    EXPECT_EQ(link_.DevGetActiveProfile(), -1);
    KeyBlock block{};
    EXPECT_EQ(link_.DevWriteKeyBlock(block, 0), kDevNoReply);
    EXPECT_EQ(link_.DevWriteKeyBlock(block, 3), kDevBadProfile) << "the profile is checked first";
    EXPECT_EQ(link_.DevWriteMacroImage({}), kDevOk) << "nothing to send";
    EXPECT_EQ(link_.DevEnterBootMode(), kDevNoReply);
    EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(DeviceLinkE2e, ALockThatCannotBeHadIsSaidOnceAndNothingIsSent) {
    testing::TempFolder runtime;
    testing::ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.Folder());
    std::string error;
    const std::optional<std::string> lockFile =
        InterprocessLock::LockFileFor(link_.CommandDevice().Path(), error);
    ASSERT_TRUE(lockFile) << error;
    std::filesystem::create_directory(*lockFile);  // in the way of the lock file

    ::testing::internal::CaptureStderr();
    StatusBlock status{};
    EXPECT_EQ(link_.DevReadStatus(status), kDevWriteFailed);
    EXPECT_EQ(link_.DevReadStatus(status), kDevWriteFailed);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot open the lock file " + *lockFile), std::string::npos) << said;
    EXPECT_EQ(said.find("lock file"), said.rfind("lock file")) << "said once: " << said;
    EXPECT_TRUE(sim_.Requests().empty());

    std::filesystem::remove(*lockFile);
    EXPECT_EQ(link_.DevReadStatus(status), kDevOk) << "the lock file can be opened again";
}

TEST_F(DeviceLinkE2e, ReadsMatchTheKeyboardsMemory) {
    StatusBlock status{};
    ASSERT_EQ(link_.DevReadStatus(status), kDevOk);
    EXPECT_EQ(std::vector<std::uint8_t>(status.begin(), status.end()), sim_.Dump("status"));

    KeyBlock block{};
    ASSERT_EQ(link_.DevReadKeyBlock(block, 1), kDevOk);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.end()), sim_.Dump("keyblock 1"));

    // The last lighting record lies 84 bytes in; the read always returns 56 bytes.
    std::array<std::uint8_t, kCommandPayloadSize> settings{};
    ASSERT_EQ(link_.DevReadSettings(settings, 56, 84), kDevOk);
    const std::vector<std::uint8_t> lighting = sim_.Dump("lighting");
    ASSERT_EQ(lighting.size(), 126u);
    EXPECT_TRUE(std::equal(lighting.begin() + 84, lighting.end(), settings.begin()));
}

TEST_F(DeviceLinkE2e, KeyBlockTravelsInChunksAtTheProfilesAddress) {
    KeyBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(link_.DevWriteKeyBlock(block, 2), kDevOk);
    const std::vector<std::string> requests = sim_.Requests();
    ASSERT_EQ(requests.size(), 10u) << "9 x 56 + 8 bytes";
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(ByteOf(requests[i], 3), 8u);
        EXPECT_EQ(ByteOf(requests[i], 4), i < 9 ? 56u : 8u);
        EXPECT_EQ(AddressOf(requests[i]), 1024 + 56 * i) << "profile 2 of a 512-byte keyboard";
    }
    EXPECT_EQ(sim_.Dump("keyblock 2"), std::vector<std::uint8_t>(block.begin(), block.end()));
}

TEST_F(DeviceLinkE2e, ChunkLengthsFollowTheTotal) {
    const std::vector<std::uint8_t> image(57, 0xAB);
    ASSERT_EQ(link_.DevWriteMacroImage(image), kDevOk);
    const std::vector<std::string> requests = sim_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(ByteOf(requests[0], 4), 56u);
    EXPECT_EQ(AddressOf(requests[0]), 0u);
    EXPECT_EQ(ByteOf(requests[1], 4), 1u);
    EXPECT_EQ(AddressOf(requests[1]), 56u);
}

TEST_F(DeviceLinkE2e, RefusalStopsAChunkedTransferWhereItHappens) {
    ASSERT_EQ(sim_.Control("fault refuse 0xFE 3").substr(0, 2), "ok");
    KeyBlock block{};
    EXPECT_EQ(link_.DevWriteKeyBlock(block, 0), kDevRefusedFE);
    EXPECT_EQ(sim_.Requests().size(), 3u);
}

TEST_F(DeviceLinkE2e, LostRepliesAreRetriedFourTimesInAll) {
    link_.SetTimeouts({1000, 100, 4});
    ASSERT_EQ(sim_.Control("fault noreply 3").substr(0, 2), "ok");
    StatusBlock status{};
    EXPECT_EQ(link_.DevReadStatus(status), kDevOk);
    const std::vector<std::string> requests = sim_.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_TRUE(std::all_of(requests.begin(), requests.end(),
                            [&](const auto& r) { return r == requests[0]; }));

    ASSERT_EQ(sim_.Control("fault noreply 4").substr(0, 2), "ok");
    EXPECT_EQ(link_.DevReadStatus(status), kDevNoReply);
}

TEST_F(DeviceLinkE2e, ALateReplyIsNeverTakenForTheNextOne) {
    link_.SetTimeouts({1000, 100, 4});
    HidDevice observer(sim_.Roots());  // a second reader sees every report the keyboard sends
    ASSERT_TRUE(observer.Open(sim_.CommandNode(), {true, false, true, false}));
    ASSERT_EQ(sim_.Control("fault late 250").substr(0, 2), "ok");

    StatusBlock status{};
    ASSERT_EQ(link_.DevReadStatus(status), kDevOk) << "the second attempt is answered in time";
    // Wait until the late reply of the first attempt has arrived as well.
    CommandReport seen{};
    std::size_t got = 0;
    ASSERT_TRUE(observer.Read(seen, got, 2000));
    ASSERT_TRUE(observer.Read(seen, got, 2000));

    std::array<std::uint8_t, kCommandPayloadSize> settings{};
    ASSERT_EQ(link_.DevReadSettings(settings, 56, 0), kDevOk);
    const std::vector<std::uint8_t> lighting = sim_.Dump("lighting");
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), lighting.begin()))
        << "not the stale status reply";
}

TEST_F(DeviceLinkE2e, ActiveProfileIsWrittenThroughTheStatusBlock) {
    link_.DevSetActiveProfile(2);
    EXPECT_EQ(sim_.Dump("status")[10], 2);
    sim_.ClearRequests();
    EXPECT_EQ(link_.DevGetActiveProfile(), 2);
    EXPECT_TRUE(sim_.Requests().empty()) << "answered from the cache";
    link_.DevSetActiveProfile(-1);
    EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(DeviceLinkE2e, BootModeRequestCarriesNoChecksumAndTheKeyboardLeaves) {
    EXPECT_EQ(link_.DevEnterBootMode(), kDevOk);
    // Nothing answers this request: through uhid the keyboard may see it just after the write.
    EXPECT_TRUE(testing::WaitUntil([&] { return !sim_.Requests().empty(); }));
    const std::vector<std::string> requests = sim_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "040000eeee" + std::string(59 * 2, '0'));
    EXPECT_TRUE(testing::WaitUntil([&] { return !std::filesystem::exists(sim_.CommandNode()); }));
}

// The command interface of a process on a busy machine: it loses the processor for a moment at
// the start of every exchange, where the link asks for the node's name to name its lock. Another
// process that tries then finds the keyboard free, unless the link holds it across the whole
// operation.
class PausingTransport final : public CommandTransport {
  public:
    explicit PausingTransport(HidDevice& device) : device_(device) {}
    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
              std::optional<int> timeoutMs) override {
        return device_.Read(buffer, bytesRead, timeoutMs);
    }
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
               std::optional<int> timeoutMs) override {
        return device_.Write(report, bytesWritten, timeoutMs);
    }
    const std::string& Path() const override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return device_.Path();
    }

  private:
    HidDevice& device_;
};

// One operation runs five times while another runs over and over beside it: the keyboard
// receives each operation's requests together, never mixed with the other's. Two links stand for
// two processes (each opens its own lock file in one runtime folder); the one beside does not
// wait for the keyboard but tries again at once, so it takes the keyboard at any moment it is
// free, between two chunks or two exchanges of a batch too if they let it go. One link used from
// two threads stands for the program's device thread and its connection monitor.
TEST_F(DeviceLinkE2e, OperationsReachTheKeyboardWholeWhateverRunsBeside) {
    testing::TempFolder runtime;
    testing::ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.Folder());
    HidDevice slowDevice(sim_.Roots());
    PausingTransport pausing(slowDevice);
    DeviceLink slow(pausing);
    ASSERT_TRUE(Connect(slow, slowDevice));
    DeviceLink other(sim_.Roots());
    ASSERT_TRUE(Connect(other));
    other.SetLockBounds({.waitMs = 0});

    // Each returns whether the operation went through.
    const auto chunked = [](DeviceLink& link, std::uint8_t marker) {
        return [&link, marker] {
            const std::vector<std::uint8_t> image(20 * kCommandPayloadSize, marker);
            return link.DevWriteMacroImage(image) == kDevOk;
        };
    };
    const auto batch = [](DeviceLink& link, std::uint8_t marker) {
        return [&link, marker] {
            // A batch that cannot begin sends nothing more here; left open, it lapses.
            if (link.DevBeginBatch() != kDevOk) return false;
            const std::vector<std::uint8_t> colours(54, marker);
            bool written = true;
            for (unsigned key = 0; key < 126; key += 18)
                written = link.DevWriteKeyColors(colours, key, 0) == kDevOk && written;
            return link.DevEndBatch() == kDevOk && written;
        };
    };
    const auto statusRead = [](DeviceLink& link) {
        return [&link] {
            StatusBlock status{};
            return link.DevReadStatus(status) == kDevOk;
        };
    };
    struct Case {
        const char* name;
        std::function<bool()> first;
        std::function<bool()> beside;
    };
    const Case cases[] = {
        {"chunked transfers of two processes", chunked(slow, 0xA1), chunked(other, 0xB2)},
        {"batches of two processes", batch(slow, 0xA1), batch(other, 0xB2)},
        {"a batch and status reads of another thread", batch(link_, 0xA1), statusRead(link_)},
    };
    constexpr std::size_t kRounds = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> first = RequestsOf([&] { ASSERT_TRUE(c.first()); });
        const std::vector<std::string> beside = RequestsOf([&] { ASSERT_TRUE(c.beside()); });
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(beside.empty());
        std::latch start(2);
        std::atomic<bool> firstDone = false;
        std::size_t besideDone = 0;
        std::thread firstThread([&] {
            start.arrive_and_wait();
            for (std::size_t round = 0; round < kRounds; ++round)
                EXPECT_TRUE(c.first());
            firstDone = true;
        });
        std::thread besideThread([&] {
            start.arrive_and_wait();
            // Tries again at once after a failure; after a success it leaves the first
            // operation a moment, which would wait for the keyboard in vain otherwise.
            while (!firstDone) {
                if (!c.beside()) continue;
                ++besideDone;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        firstThread.join();
        besideThread.join();
        const std::size_t sent = kRounds * first.size() + besideDone * beside.size();
        ASSERT_TRUE(testing::WaitUntil([&] { return sim_.Requests().size() >= sent; }));
        EXPECT_TRUE(WholeOperations(sim_.Requests(), first, beside));
        sim_.ClearRequests();
    }
}

// A batch whose caller never ends it keeps the keyboard only until it has been idle for the
// bound. Until then another process's operation fails after its own wait, as a write that did
// not complete, and sends nothing; another thread waits for the lapse and then goes ahead.
TEST_F(DeviceLinkE2e, ABatchNeverEndedLapses) {
    testing::TempFolder runtime;
    testing::ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.Folder());
    DeviceLink other(sim_.Roots());
    ASSERT_TRUE(Connect(other));
    link_.SetLockBounds({.waitMs = 5000, .batchIdleMs = 400});
    other.SetLockBounds({.waitMs = 100, .batchIdleMs = 400});

    ASSERT_EQ(link_.DevBeginBatch(), kDevOk);
    sim_.ClearRequests();
    StatusBlock status{};
    EXPECT_EQ(other.DevReadStatus(status), kDevWriteFailed);
    EXPECT_TRUE(sim_.Requests().empty());

    const auto asked = std::chrono::steady_clock::now();
    std::thread([&] { EXPECT_EQ(link_.DevReadStatus(status), kDevOk); }).join();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    EXPECT_GE(waited.count(), 100) << "the batch still held the keyboard";
    EXPECT_LT(waited.count(), 3000);
    EXPECT_EQ(sim_.Requests().size(), 1u);

    EXPECT_EQ(other.DevReadStatus(status), kDevOk) << "the keyboard is free again";
}

class CompactKeyboardE2e : public DeviceLinkE2e {
  protected:
    CompactKeyboardE2e() : DeviceLinkE2e({"--product", "0"}) {}
};

TEST_F(CompactKeyboardE2e, KeyBlocksAre378Bytes) {
    EXPECT_EQ(link_.State().keyBlockLength, 378u);
    KeyBlock block{};
    ASSERT_EQ(link_.DevReadDefaultKeyBlock(std::span(block).first(378)), kDevOk);
    const std::vector<std::string> requests = sim_.Requests();
    ASSERT_EQ(requests.size(), 7u) << "6 x 56 + 42 bytes";
    EXPECT_EQ(ByteOf(requests[6], 4), 42u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 378), sim_.Dump("default"));
}

}  // namespace
}  // namespace tarnix
