// tarnixctl as a user runs it, against the simulator.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "model/archive_format.h"
#include "simulator_process.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::SimulatorProcess;

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

class TarnixctlE2e : public ::testing::Test {
  protected:
    explicit TarnixctlE2e(std::vector<std::string> options = {}) : sim_(options) {}
    void SetUp() override { TARNIX_REQUIRE_SIMULATOR(sim_); }

    // Runs tarnixctl with the simulator's roots and a home of its own; standard output only.
    ToolRun Tarnixctl(const std::string& arguments) {
        const std::string command =
            "TARNIX_SYSFS_ROOT='" + sim_.Folder() + "/sys' TARNIX_DEV_ROOT='" + sim_.Folder() +
            "/dev' XDG_CONFIG_HOME='" + home_.File("config") + "' XDG_DATA_HOME='" +
            home_.File("data") + "' XDG_RUNTIME_DIR='" + home_.Folder() +
            "' '" TARNIX_CTL_PATH "' " + arguments + " 2>/dev/null";
        ToolRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.output.append(buffer, got);
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    testing::TempFolder home_;
    SimulatorProcess sim_;
};

TEST_F(TarnixctlE2e, StatusAsJson) {
    const ToolRun run = Tarnixctl("status --json");
    ASSERT_EQ(run.exitCode, 0);
    const nlohmann::json status = nlohmann::json::parse(run.output);
    EXPECT_TRUE(status["connected"]);
    EXPECT_EQ(status["productId"], 0x5000);
    EXPECT_EQ(status["keyBlockLength"], 512);
    EXPECT_EQ(status["activeProfile"], 1);
    EXPECT_EQ(status["macroCapacity"], 8192);
    EXPECT_EQ(status["modes"].size(), 19u);
}

TEST_F(TarnixctlE2e, BackupThenRestoreRoundTripsThroughTheKeyboard) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    config->Table()[512 + 46] = {AssignFunction, 0, 3, 0, 0};
    const std::vector<std::uint8_t> configBytes = SerializeArchive(*config);
    const std::string configFile =
        home_.Write("config.fwc", std::string(configBytes.begin(), configBytes.end()));
    std::unique_ptr<KeyboardConfig> other = FreshConfig();
    other->Table()[30] = {AssignKey, 0, 48, 0, 0};
    const std::vector<std::uint8_t> otherBytes = SerializeArchive(*other);
    const std::string otherFile =
        home_.Write("other.fwc", std::string(otherBytes.begin(), otherBytes.end()));

    // Key blocks as the program writes them (position 107 always mirrors 99).
    ASSERT_EQ(Tarnixctl("restore " + configFile).exitCode, 0);
    const std::string backup = home_.File("backup.fwc");
    ASSERT_EQ(Tarnixctl("backup " + backup).exitCode, 0);
    EXPECT_EQ(Tarnixctl("validate " + backup).output, "valid\n");
    const std::vector<std::uint8_t> before = sim_.Dump("keyblock");

    // Another configuration on the keyboard, then the backup back onto it.
    ASSERT_EQ(Tarnixctl("restore " + otherFile).exitCode, 0);
    ASSERT_NE(sim_.Dump("keyblock"), before);
    ASSERT_EQ(Tarnixctl("restore " + backup).exitCode, 0);
    EXPECT_EQ(sim_.Dump("keyblock"), before);
}

TEST_F(TarnixctlE2e, ValidateNamesTheFailedCheck) {
    std::unique_ptr<KeyboardConfig> fresh = FreshConfig();
    const std::vector<std::uint8_t> good = SerializeArchive(*fresh);
    const auto broken = [&](std::size_t offset, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {broken(0, 0), "magic"},
        {broken(2, 16), "header size"},
        {broken(4, 9), "fixed values"},
        {broken(12, 1), "record count"},
        {broken(14, 101), "macro count"},
        {broken(30, 2), "flag"},
        {broken(16, 2), "size sum"},
        {broken(31, 0), "checksum"},
        {std::vector<std::uint8_t>(100), "too short"},
    };
    for (const auto& [bytes, check] : cases) {
        const std::string file = home_.Write("broken.fwc", std::string(bytes.begin(), bytes.end()));
        const ToolRun run = Tarnixctl("validate " + file);
        EXPECT_EQ(run.output, check + "\n");
        EXPECT_EQ(run.exitCode, 1) << check;
    }
    EXPECT_EQ(Tarnixctl("validate").exitCode, 2);
}

TEST_F(TarnixctlE2e, ProfileIsReadAndSet) {
    EXPECT_EQ(Tarnixctl("profile").output, "1\n");
    EXPECT_EQ(Tarnixctl("profile 3").output, "3\n");
    EXPECT_EQ(sim_.Dump("status")[10], 2);
    EXPECT_EQ(Tarnixctl("profile 4").exitCode, 2);
    EXPECT_EQ(Tarnixctl("frobnicate").exitCode, 2);
}

class TarnixctlNoKeyboardE2e : public TarnixctlE2e {
  protected:
    TarnixctlNoKeyboardE2e() : TarnixctlE2e({"--unplugged"}) {}
};

TEST_F(TarnixctlNoKeyboardE2e, ExitsWithThree) {
    EXPECT_EQ(Tarnixctl("status").exitCode, 3);
    EXPECT_EQ(Tarnixctl("status --json").output.find("\"connected\": false") != std::string::npos,
              true);
    EXPECT_EQ(Tarnixctl("backup " + home_.File("x.fwc")).exitCode, 3);
}

}  // namespace
}  // namespace tarnix
