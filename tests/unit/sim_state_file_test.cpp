// The simulated keyboard's memory across runs: what is saved comes back, anything else is
// refused without touching the keyboard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "firmware/state_file.h"

namespace tarnix_sim {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, so no state file survives from one test into the next.
class SimStateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tarnix-sim-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Only the name is set here. No file exists until a test saves or writes one, which the
        // missing-file test depends on.
        path_ = (dir_ / "keyboard.state").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds a keyboard whose memory was changed through the same requests a host would send, plus
    // a profile set directly. Without such changes a load that did nothing could pass for a
    // successful restore.
    static Firmware Changed() {
        Firmware firmware{FirmwareConfig{}};
        const std::vector<std::uint8_t> bytes(56, 0x3C);
        firmware.HandleRequest(MakeCommandReport(6, 10, 42, bytes));
        firmware.HandleRequest(MakeCommandReport(8, 56, 1024, bytes));
        firmware.HandleRequest(MakeCommandReport(10, 56, 8000, bytes));
        firmware.HandleRequest(MakeCommandReport(17, 3, 3, bytes));
        firmware.SetActiveProfile(1);
        return firmware;
    }

    // Joins five memory areas in a fixed order into one vector, so a single comparison covers them
    // all. The tests use it both ways: equal to the original after a restore, and equal to the
    // earlier snapshot after a refusal.
    static std::vector<std::uint8_t> Areas(const Firmware& firmware) {
        std::vector<std::uint8_t> all;
        for (MemoryArea area : {MemoryArea::kStatus, MemoryArea::kLighting, MemoryArea::kKeyBlocks,
                                MemoryArea::kMacro, MemoryArea::kKeyColors}) {
            const auto bytes = firmware.Memory(area);
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        return all;
    }

    std::vector<std::uint8_t> FileBytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Truncating matters because the cases differ in length: a shorter one must not keep the tail
    // of the one before. The stream is flushed and closed when the function returns, so the loader
    // sees the complete bytes.
    void WriteFileBytes(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(SimStateFile, SavedMemoryComesBack) {
    const Firmware original = Changed();
    std::string why;
    ASSERT_TRUE(SaveStateFile(path_, original, why)) << why;
    // A successful save must leave no temporary neighbour behind, only the state file itself.
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));

    Firmware restored{FirmwareConfig{}};
    ASSERT_EQ(LoadStateFile(path_, restored, why), StateLoad::kLoaded) << why;
    EXPECT_EQ(Areas(restored), Areas(original));
    EXPECT_EQ(restored.ActiveProfile(), 1);
}

TEST_F(SimStateFile, SavingReplacesTheOldState) {
    std::string why;
    ASSERT_TRUE(SaveStateFile(path_, Firmware{FirmwareConfig{}}, why));
    // The second save goes to a path that already holds a complete state, and the load must then
    // give profile 1 from this later keyboard.
    ASSERT_TRUE(SaveStateFile(path_, Changed(), why));
    Firmware restored{FirmwareConfig{}};
    ASSERT_EQ(LoadStateFile(path_, restored, why), StateLoad::kLoaded);
    EXPECT_EQ(restored.ActiveProfile(), 1);
}

TEST_F(SimStateFile, MissingFileIsNotAnError) {
    Firmware firmware{FirmwareConfig{}};
    std::string why;
    EXPECT_EQ(LoadStateFile(path_, firmware, why), StateLoad::kMissing);
}

TEST_F(SimStateFile, DamagedOrForeignFilesAreNeverTrusted) {
    // One valid image is the base for every damaged case, so each differs from an acceptable file
    // in exactly one respect.
    const std::vector<std::uint8_t> good = EncodeState(Changed());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The offsets reach from the first byte to the last, and XOR with 0x40 flips a single bit at
    // each. A check that covered only the beginning would miss the last one.
    for (std::size_t at : {std::size_t{0}, std::size_t{14}, std::size_t{100}, good.size() - 1}) {
        auto flipped = good;
        flipped[at] ^= 0x40;
        cases.push_back({"one byte flipped", flipped});
    }
    cases.push_back({"cut short", std::vector(good.begin(), good.end() - 1)});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"one byte more", longer});
    cases.push_back({"empty", {}});
    // These last two images are undamaged and complete, but come from keyboards configured
    // differently from the one that loads them. An integrity check alone would accept them, so the
    // loader also has to compare the configuration.
    FirmwareConfig compact;
    compact.product_id = 0;
    cases.push_back({"made for the 126-key keyboard", EncodeState(Firmware(compact))});
    FirmwareConfig small;
    small.macro_capacity_units = 63;
    cases.push_back({"made for another macro capacity", EncodeState(Firmware(small))});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(c.bytes);
        // A fresh keyboard for each case, with its snapshot taken before the load, keeps one case
        // from hiding what another changed.
        Firmware firmware{FirmwareConfig{}};
        const auto before = Areas(firmware);
        std::string why;
        EXPECT_EQ(LoadStateFile(path_, firmware, why), StateLoad::kRejected);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Areas(firmware), before);
    }
}

}  // namespace
}  // namespace tarnix_sim
