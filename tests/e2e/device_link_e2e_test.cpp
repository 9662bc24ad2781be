// The command protocol through the real hidraw code against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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
        ASSERT_TRUE(OpenKeyboardInterface(link_.CommandDevice(), sim_.CommandNode(),
                                          KeyboardInterface::Command));
        const KeyboardVariant variant = VariantOf(link_.CommandDevice().Attributes().productId);
        link_.StateWriter().keyCount = variant.keyCount;
        link_.StateWriter().keyBlockLength = variant.keyBlockLength;
        link_.StateWriter().devicePresent = true;
        sim_.ClearRequests();
    }
    SimulatorProcess sim_;
    DeviceLink link_;
};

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
