// tarnixctl as a user runs it, against the simulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "device/udev_records.h"
#include "lighting/key_colour_table.h"
#include "model/archive_format.h"
#include "model/key_button_table.h"
#include "model/key_words.h"
#include "platform/interprocess_lock.h"
#include "platform/single_instance.h"
#include "simulator_process.h"
#include "temp_folder.h"
#include "ui/text/text_lookup.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using testing::SimulatorProcess;

// The default of -1 lies outside the range of real exit codes, 0 to 255, so a run that did not end
// normally cannot match an expected code.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command line; its exit code and standard output.
ToolRun RunCommand(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    // The output is read to its end before pclose, which closes the pipe: a command still writing
    // at that moment would be cut off by SIGPIPE.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    // WEXITSTATUS has a meaning just after a normal end, so an end by a signal is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives each test a fresh home folder and a simulator of its own. SetUp runs before the test's
// body, so a missing transport skips the test and a failed start fails it before a command is run.
// Members are destroyed in reverse order: the simulator stops first, then the home folder goes.
class TarnixctlE2e : public ::testing::Test {
  protected:
    explicit TarnixctlE2e(std::vector<std::string> options = {}) : sim_(options) {}
    void SetUp() override { TARNIX_REQUIRE_SIMULATOR(sim_); }

    // Runs tarnixctl with the simulator's roots and a home of its own; standard output only,
    // or with standard error after it.
    ToolRun Tarnixctl(const std::string& arguments, bool withErrors = false) {
        // Standard error is dropped by default, so that the output can be parsed as JSON or
        // compared as a whole; a test that looks at messages asks for both streams in one text.
        return Run(CommandLine(arguments, home_.Folder()) +
                   (withErrors ? " 2>&1" : " 2>/dev/null"));
    }
    // Returns the line instead of running it, so that a test can put variables in front, choose
    // its own redirections or run it at a terminal. The config, data and runtime folders are named
    // in it, which keeps the command away from those of the user who runs the tests. The runtime
    // folder is a parameter because one test passes a folder that others may enter.
    std::string CommandLine(const std::string& arguments, const std::string& runtimeFolder) {
        // Messages in English, whatever the machine's language.
        return "LC_ALL=en_US.UTF-8 TARNIX_SYSFS_ROOT='" + sim_.Roots().sysfs +
               "' TARNIX_DEV_ROOT='" + sim_.Roots().dev + "' XDG_CONFIG_HOME='" +
               home_.File("config") + "' XDG_DATA_HOME='" + home_.File("data") +
               "' XDG_RUNTIME_DIR='" + runtimeFolder + "' '" TARNIX_CTL_PATH "' " + arguments;
    }
    static ToolRun Run(const std::string& command) { return RunCommand(command); }

    testing::TempFolder home_;
    SimulatorProcess sim_;
};

TEST_F(TarnixctlE2e, StatusAsJson) {
    const ToolRun run = Tarnixctl("status --json");
    ASSERT_EQ(run.exitCode, 0);
    const nlohmann::json status = nlohmann::json::parse(run.output);
    EXPECT_TRUE(status["connected"]);
    // JSON holds a plain number here: 0x5000 is 20480 in the output.
    EXPECT_EQ(status["productId"], 0x5000);
    EXPECT_EQ(status["keyBlockLength"], 512);
    EXPECT_EQ(status["activeProfile"], 1);
    EXPECT_EQ(status["macroCapacity"], 8192);
    EXPECT_EQ(status["modes"].size(), 19u);
}

// The running program of the same user hears of every command that wrote to the keyboard, and of
// no other.
TEST_F(TarnixctlE2e, TellsTheRunningProgramAfterWritingToTheKeyboard) {
    // The test plays the running program: it claims the socket in the runtime folder that the
    // commands below are given, and so receives what they send.
    InstanceServer program(home_.File("QM72R05B.socket"));
    ASSERT_EQ(program.ClaimInstance(), InstanceServer::Claim::Claimed);
    const std::string macroFile = home_.Write("m.txt", "name = M\npress A 10\n");
    // The order matters, since the cases share one keyboard and one home: the macro import makes
    // the macro that `macro delete 1` removes, and the export writes the file that the import
    // after it reads.
    const std::pair<std::string, bool> cases[] = {
        {"status", false},
        {"profile", false},
        {"macro list", false},
        {"lighting", false},
        {"profile 2", true},
        {"assign B key:C", true},
        {"lighting --speed 1", true},
        {"macro import " + macroFile, true},
        {"keys", false},
        {"colours", false},
        {"colours A=00FF00", true},
        {"macro delete 1", true},
        {"export " + home_.File("all.json"), false},
        {"import " + home_.File("all.json"), true},
    };
    for (const auto& [command, writes] : cases) {
        // The listener alone writes `heard`, and the test reads it after the join, so it needs no
        // lock; `done` is used by both threads at once and is atomic for that reason.
        std::vector<InstanceRequest> heard;
        std::atomic<bool> done{false};
        std::thread listener([&] {
            while (!done) {
                for (const InstanceRequest& request : program.TakeRequests())
                    heard.push_back(request);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const ToolRun run = Tarnixctl(command);
        // The command has ended, but its message may still wait in the socket. The listener looks
        // about every 5 ms, so 50 ms leave it several chances to take it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = true;
        listener.join();
        EXPECT_EQ(run.exitCode, 0) << command;
        // The whole list is compared, so a command that told the program twice would fail as well
        // as one that kept silent.
        const std::vector<InstanceRequest> expected =
            writes ? std::vector<InstanceRequest>{{InstanceRequestKind::KeyboardChanged, 0}}
                   : std::vector<InstanceRequest>{};
        EXPECT_EQ(heard, expected) << command;
    }
}

// Mode 0755 lets other users into the runtime folder, and a writing command must then stop before
// the keyboard hears from it. In the redirection `2>&1 >/dev/null` the order matters: standard
// error is first pointed at the pipe, then standard output is thrown away. The other way round
// both would be lost.
TEST_F(TarnixctlE2e, ARuntimeFolderOthersMayEnterStopsIt) {
    const std::string open = home_.File("open");
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms(0755));
    // Standard error only.
    const ToolRun run = Run(CommandLine("profile 2", open) + " 2>&1 >/dev/null");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(open + " is open to other users"), std::string::npos) << run.output;
    EXPECT_TRUE(sim_.Requests().empty()) << "the keyboard was not touched";
}

TEST_F(TarnixctlE2e, BackupThenRestoreRoundTripsThroughTheKeyboard) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    // The table has 512 entries for each profile, indexed by key code, so 512 + 46 is the key C in
    // profile 2. The other configuration changes A in profile 1 instead, so the two cannot give
    // the same key blocks.
    config->Table()[512 + 46] = {AssignFunction, 0, 3, 0, 0};
    const std::vector<std::uint8_t> configBytes = SerializeArchive(*config);
    const std::string configFile =
        home_.Write("config.fwc", std::string(configBytes.begin(), configBytes.end()));
    std::unique_ptr<KeyboardConfig> other = FreshConfig();
    other->Table()[30] = {AssignKey, 0, 48, 0, 0};
    const std::vector<std::uint8_t> otherBytes = SerializeArchive(*other);
    const std::string otherFile =
        home_.Write("other.fwc", std::string(otherBytes.begin(), otherBytes.end()));

    // Key blocks as the program writes them.
    ASSERT_EQ(Tarnixctl("restore " + configFile).exitCode, 0);
    const std::string backup = home_.File("backup.fwc");
    ASSERT_EQ(Tarnixctl("backup " + backup).exitCode, 0);
    EXPECT_EQ(Tarnixctl("validate " + backup).output, "valid\n");
    // The measure is what the keyboard held after the first restore, not the bytes of the archive,
    // so the final check compares keyboard with keyboard.
    const std::vector<std::uint8_t> before = sim_.Dump("keyblock");

    // Another configuration on the keyboard, then the backup back onto it.
    ASSERT_EQ(Tarnixctl("restore " + otherFile).exitCode, 0);
    // Shows that the keyboard really changed in between; otherwise a last restore that wrote
    // nothing would pass too.
    ASSERT_NE(sim_.Dump("keyblock"), before);
    ASSERT_EQ(Tarnixctl("restore " + backup).exitCode, 0);
    EXPECT_EQ(sim_.Dump("keyblock"), before);
}

TEST_F(TarnixctlE2e, ValidateNamesTheFailedCheck) {
    std::unique_ptr<KeyboardConfig> fresh = FreshConfig();
    const std::vector<std::uint8_t> good = SerializeArchive(*fresh);
    // Returns the good archive with one byte changed, so the name that `validate` prints must come
    // from the check on that byte. The last case is a hundred zero bytes: its first bytes are
    // wrong as well, yet "too short" is expected, so the length has to be judged before the
    // contents.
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
    // A missing file name is a mistake in the command line and exits with 2, unlike a file that
    // fails its check, which exits with 1.
    EXPECT_EQ(Tarnixctl("validate").exitCode, 2);
}

TEST_F(TarnixctlE2e, ShowDecodesAnArchive) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    // Both entries belong to profile 2. The first makes A type B; the second launches a program,
    // whose path lies in `texts` under the same index as the table entry.
    config->Table()[512 + 30] = {AssignKey, 0, 48, 0, 0};
    config->Table()[512 + 31] = {AssignLaunch, 0, 0, 0, 0};
    config->texts[512 + 31] = {true, u"/usr/bin/app"};
    config->macros.resize(2);
    config->macros[1].id = 5;
    config->macros[1].SetName(u"\x1b]0;owned\x07\x1b[2J");  // retitles and clears a terminal
    config->macros[0].id = 4;
    config->macros[0].SetName(u"Combo");
    config->macros[0].actionCount = 1;
    config->macros[0].actions[0] = {50, 30, 0};
    const std::vector<std::uint8_t> bytes = SerializeArchive(*config);
    const std::string file = home_.Write("show.fwc", std::string(bytes.begin(), bytes.end()));
    const ToolRun run = Tarnixctl("show " + file + " --json");
    ASSERT_EQ(run.exitCode, 0);
    const nlohmann::json shown = nlohmann::json::parse(run.output);
    EXPECT_TRUE(shown["profiles"][0]["keys"].empty());
    ASSERT_EQ(shown["profiles"][1]["keys"].size(), 2u);
    EXPECT_EQ(shown["profiles"][1]["keys"][0]["type"], "key");
    EXPECT_EQ(shown["profiles"][1]["keys"][1]["value"], "/usr/bin/app");
    EXPECT_EQ(shown["macros"][0]["name"], "Combo");
    EXPECT_EQ(shown["macros"][0]["steps"].size(), 1u);
    const std::string text = Tarnixctl("show " + file).output;
    // The control characters come out as visible \x1B and \x07 while the printable rest of the
    // name stays. The check after it covers the entire text output, not just the name.
    EXPECT_NE(text.find("\"\\x1B]0;owned\\x07\\x1B[2J\""), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no control character reaches the terminal";
    EXPECT_EQ(Tarnixctl("show " + home_.File("missing.fwc")).exitCode, 1);
}

TEST_F(TarnixctlE2e, AssignGivesEachActionItsKeyEntry) {
    // A macro with id 1 has to be on the keyboard first, because `macro:N` is taken just for a
    // macro that exists: `macro:9` at the end of this test is refused.
    std::unique_ptr<KeyboardConfig> withMacro = FreshConfig();
    withMacro->macros.resize(1);
    withMacro->macros[0].id = 1;
    withMacro->macros[0].cycleCount = 3;
    const std::vector<std::uint8_t> bytes = SerializeArchive(*withMacro);
    ASSERT_EQ(
        Tarnixctl("restore " + home_.Write("macro.fwc", std::string(bytes.begin(), bytes.end())))
            .exitCode,
        0);

    // Each case overwrites the entry of the one before, so `default`, coming last, also shows the
    // way back from a macro. Its entry ends in 04 and that of `key:B` in 05, the USB usage codes
    // of A and B.
    const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
        {"key:B", {0x02, 0x02, 0x05}},      {"mouse:wheeldown", {0x01, 0x05, 0xFF}},
        {"mouse:left", {0x01, 0x01, 0x01}}, {"key:RCTRL", {0x02, 0x01, 0x10}},
        {"media:6", {0x03, 0xE9, 0x00}},    {"function:10", {0x05, 0x05, 0x0A}},
        {"macro:1", {0x05, 0x01, 0x00}},    {"default", {0x02, 0x02, 0x04}},
    };
    for (const auto& [action, entry] : cases) {
        ASSERT_EQ(Tarnixctl("assign A " + action).exitCode, 0) << action;
        // The profile in a dump counts from 0, so this is the block of profile 1. The entry of A
        // is the three bytes from 64 * 3 = 192 on, bytes 192 to 194.
        const std::vector<std::uint8_t> block = sim_.Dump("keyblock 0");
        EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 64 * 3, block.begin() + 64 * 3 + 3),
                  entry)
            << action;
    }
    // The key name is written small here and as G1 in other tests; both spellings are taken.
    ASSERT_EQ(Tarnixctl("assign --profile 2 g1 function:2").exitCode, 0);
    // An unknown target key, an unknown key to assign and a macro that the keyboard lacks are all
    // wrong arguments, hence 2 and not 1.
    EXPECT_EQ(Tarnixctl("assign A key:NOSUCHKEY").exitCode, 2);
    EXPECT_EQ(Tarnixctl("assign NOSUCHKEY default").exitCode, 2);
    EXPECT_EQ(Tarnixctl("assign A macro:9").exitCode, 2);
}

TEST_F(TarnixctlE2e, KeysPrintsTheKeyboardsAssignments) {
    ASSERT_EQ(Tarnixctl("assign B key:C").exitCode, 0);
    ASSERT_EQ(Tarnixctl("assign --profile 3 G1 function:3").exitCode, 0);
    const nlohmann::json all = nlohmann::json::parse(Tarnixctl("keys --json").output);
    ASSERT_EQ(all["profiles"].size(), 3u);
    EXPECT_FALSE(all.contains("macros"));
    // Keys at their default are left out of the list: profile 1 shows B alone, and the untouched
    // profile 2 an empty array.
    ASSERT_EQ(all["profiles"][0]["keys"].size(), 1u);
    EXPECT_EQ(all["profiles"][0]["keys"][0]["key"], "B");
    EXPECT_EQ(all["profiles"][0]["keys"][0]["value"], "C");
    EXPECT_TRUE(all["profiles"][1]["keys"].empty());
    const nlohmann::json third = nlohmann::json::parse(Tarnixctl("keys --profile 3 --json").output);
    // With --profile the array has a single element, so the third profile sits at index 0 and just
    // its "profile" field says 3.
    ASSERT_EQ(third["profiles"].size(), 1u);
    EXPECT_EQ(third["profiles"][0]["profile"], 3);
    EXPECT_EQ(third["profiles"][0]["keys"][0]["type"], "function");
    EXPECT_EQ(Tarnixctl("keys --profile 2").output, "Profile 2: all keys default\n");
    for (const char* bad : {"keys --profile 4", "keys --profile", "keys extra"}) {
        const ToolRun run = Tarnixctl(bad, true);
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_NE(run.output.find("usage: tarnixctl keys"), std::string::npos) << run.output;
    }
}

TEST_F(TarnixctlE2e, MacrosImportExportAndABadFileWritesNothing) {
    const std::string good =
        home_.Write("combo.txt",
                    "# a test macro\nname = Combo\ncycles = 2\n"
                    "press LSHIFT 0\npress A 50\nrelease A 0\nrelease Lshift 0\n");
    const ToolRun imported = Tarnixctl("macro import " + good);
    ASSERT_EQ(imported.exitCode, 0);
    EXPECT_EQ(imported.output, "1\n") << "the new macro's id";
    ASSERT_EQ(Tarnixctl("macro export 1 " + home_.File("out.txt")).exitCode, 0);
    // Export writes a normal form, not the imported text: the comment line is gone and `Lshift`
    // has become LSHIFT, while the steps keep their order and pauses.
    EXPECT_EQ(
        testing::TempFolder::Read(home_.File("out.txt")),
        "name = Combo\ncycles = 2\npress LSHIFT 0\npress A 50\nrelease A 0\nrelease LSHIFT 0\n");
    EXPECT_NE(Tarnixctl("macro list").output.find("Combo"), std::string::npos);

    // Both the memory and the request log are watched: the log would show a write even if it put
    // back the same bytes.
    const std::vector<std::uint8_t> image = sim_.Dump("macro");
    sim_.ClearRequests();
    // Among these are a step without its pause, an unknown verb, an unknown key, a cycle count of
    // 0 and a name of 300 characters. Pauses go in steps of 10 ms, so 1234 is refused rather than
    // rounded to 1230. The command line is right in each case and the contents are not, so the
    // exit code is 1.
    for (const std::string& bad : std::vector<std::string>{
             "name = X\npress A\n", "name = X\nhold A 5\n", "name = X\npress NOKEY 5\n",
             "name = X\npress A 50000\n", "cycles = 0\n", "press A 5\n", "name = X\npress A 1234\n",
             "name = " + std::string(300, 'n') + "\npress A 10\n"}) {
        EXPECT_EQ(Tarnixctl("macro import " + home_.Write("bad.txt", bad)).exitCode, 1) << bad;
    }
    EXPECT_TRUE(sim_.Requests().empty()) << "nothing reached the keyboard";
    EXPECT_EQ(sim_.Dump("macro"), image);
    // Replacing keeps the place: the new macro takes over the id 1 that the first import was
    // given.
    ASSERT_EQ(Tarnixctl("macro import " + home_.Write("two.txt", "name = Two\npress B 10\n") +
                        " --replace 1")
                  .exitCode,
              0);
    EXPECT_NE(Tarnixctl("macro list").output.find("Two"), std::string::npos);
}

// The command byte of each logged request.
std::vector<std::string> Commands(const std::vector<std::string>& requests) {
    // A logged request is hex with two characters a byte, so characters 6 and 7 are its byte 3.
    // substr throws on a line of fewer than six characters, which would fail the test.
    std::vector<std::string> commands;
    for (const std::string& request : requests)
        commands.push_back(request.substr(6, 2));
    return commands;
}

// The keyboard's colours start out as a rainbow, unlike the layout file: a key left out keeps its
// colour on the keyboard, and the layout in use then holds what the keyboard shows. When the
// keyboard's colours cannot be read, nothing is written.
TEST_F(TarnixctlE2e, ColoursKeepTheKeyboardsColoursOfKeysLeftOut) {
    // A position takes three bytes, so position 10 starts at byte 30. The result has the form of
    // the command's JSON, six capital hex digits, and `text` has room for them and the closing
    // zero.
    const auto hexAt = [](const std::vector<std::uint8_t>& colours, int position) {
        const auto at = static_cast<std::size_t>(position) * 3;
        char text[8];
        std::snprintf(text, sizeof text, "%02X%02X%02X", colours[at], colours[at + 1],
                      colours[at + 2]);
        return std::string(text);
    };
    // The place of A among the colours is looked up by its key code, 30, so the test does not
    // depend on how the positions are numbered.
    int positionOfA = -1;
    for (const KeyButton& button : KeyButtonTable()) {
        if (button.keyCode == 30) positionOfA = button.keyPosition;
    }
    std::vector<std::uint8_t> expected = sim_.Dump("colors 0");
    ASSERT_EQ(expected.size(), kKeyColourBytes);
    // The expected colours are the earlier dump with the three bytes of A set to 00 FF 00, so the
    // comparison also proves that no other position changed.
    expected[static_cast<std::size_t>(positionOfA) * 3 + 1] = 0xFF;
    expected[static_cast<std::size_t>(positionOfA) * 3] = 0;
    expected[static_cast<std::size_t>(positionOfA) * 3 + 2] = 0;
    ASSERT_EQ(Tarnixctl("colours A=00FF00").exitCode, 0);
    const std::vector<std::uint8_t> painted = sim_.Dump("colors 0");
    EXPECT_EQ(painted, expected);
    const nlohmann::json layout = nlohmann::json::parse(Tarnixctl("colours --json").output);
    for (int position : NamedColourPositions()) {
        EXPECT_EQ(layout["colors"][ColourPositionName(position)], hexAt(painted, position))
            << ColourPositionName(position);
    }

    // Where the first read of the colours falls among the requests of a paint.
    sim_.ClearRequests();
    ASSERT_EQ(Tarnixctl("colours B=0000FF").exitCode, 0);
    const std::vector<std::string> commands = Commands(sim_.Requests());
    const auto read = std::find(commands.begin(), commands.end(), "10");
    // Had the command not read the colours at all, there would be no request to refuse, and the
    // rest of the test would mean nothing.
    ASSERT_NE(read, commands.end());
    // The failed paint must leave two things alone: the colours on the keyboard and the layout
    // saved on disk, which the JSON output shows.
    const std::vector<std::uint8_t> before = sim_.Dump("colors");
    const std::string layoutBefore = Tarnixctl("colours --json").output;
    // The index in the list starts at 0 and the fault counter at 1, so a read found at index 4 is
    // refused as request 5.
    sim_.Control("fault refuse 0xFF " + std::to_string(read - commands.begin() + 1));
    // The measured run painted B and this one paints C. Both paint one key of profile 1, so their
    // requests fall in the same order and the counted number meets the same read.
    const ToolRun run = Tarnixctl("colours C=FF00FF", true);
    sim_.Control("fault clear");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "tarnixctl: cannot read the key colours of profile 1 from the keyboard; nothing was "
              "changed\n");
    EXPECT_EQ(sim_.Dump("colors"), before);
    EXPECT_EQ(Tarnixctl("colours --json").output, layoutBefore);
}

TEST_F(TarnixctlE2e, ColoursPaintsKeysAndPrintsTheirLayout) {
    // The profile counts from 0 here, as the simulator's dump wants it, while the command line
    // counts from 1: `--profile 2` is checked with at(1, ...).
    const auto at = [&](int profile, int position) {
        const std::vector<std::uint8_t> colours = sim_.Dump("colors " + std::to_string(profile));
        const auto first = colours.begin() + position * 3;
        return std::vector<std::uint8_t>(first, first + 3);
    };
    int positionOfA = -1;
    for (const KeyButton& button : KeyButtonTable()) {
        if (button.keyCode == 30) positionOfA = button.keyPosition;
    }
    // Key names are taken in small letters too and come back in capitals: `fn` is listed as FN,
    // and `a` further down as A.
    ASSERT_EQ(Tarnixctl("colours A=00FF00 fn=0000FF").exitCode, 0);
    EXPECT_EQ(at(0, positionOfA), (std::vector<std::uint8_t>{0x00, 0xFF, 0x00}));
    EXPECT_EQ(at(0, kFnKeyPosition), (std::vector<std::uint8_t>{0x00, 0x00, 0xFF}));
    const nlohmann::json first = nlohmann::json::parse(Tarnixctl("colours --json").output);
    EXPECT_EQ(first["profile"], 1);
    EXPECT_EQ(first["colors"]["A"], "00FF00");
    EXPECT_EQ(first["colors"]["FN"], "0000FF");

    // Another layout of profile 2: it becomes the one in use, and the keyboard takes it whole.
    ASSERT_EQ(Tarnixctl("colours --profile 2 --layout 3 a=112233").exitCode, 0);
    EXPECT_EQ(at(1, positionOfA), (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
    const nlohmann::json second =
        nlohmann::json::parse(Tarnixctl("colours --profile 2 --json").output);
    EXPECT_EQ(second["layout"], 3);
    EXPECT_EQ(second["colors"]["A"], "112233");
    // The colour went into layout 3 and no other: layout 1 of the same profile does not have it.
    EXPECT_NE(nlohmann::json::parse(
                  Tarnixctl("colours --profile 2 --layout 1 --json").output)["colors"]["A"],
              "112233");

    sim_.ClearRequests();
    // In the last case a good assignment stands before the bad word. Since nothing may reach the
    // keyboard, the whole command line has to be checked before the first key is painted.
    const std::pair<std::string, std::string> bad[] = {
        {"--profile 4", "--profile takes 1, 2 or 3"},
        {"--layout 11 A=000000", "--layout takes 1 to 10"},
        {"NOSUCHKEY=FF0000", "'NOSUCHKEY' is not a key with a colour of its own"},
        {"A=GG0000", "'GG0000' is not a colour"},
        {"A=FFF", "'FFF' is not a colour"},
        {"B=000000 A", "unexpected 'A'"},
    };
    for (const auto& [arguments, error] : bad) {
        const ToolRun run = Tarnixctl("colours " + arguments, true);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        // rfind with position 0 tests how the text begins, so whatever follows the message, such
        // as a usage text, is left open.
        EXPECT_EQ(run.output.rfind("tarnixctl: " + error, 0), 0u) << run.output;
    }
    EXPECT_TRUE(sim_.Requests().empty()) << "nothing reached the keyboard";
}

// The macro image at the start of the keyboard's macro memory (its length in bytes 2-3); what
// follows is left over from longer images.
std::vector<std::uint8_t> MacroImage(const std::vector<std::uint8_t>& memory) {
    if (memory.size() < 4) return memory;
    // The length is stored low byte first: 2C 01 means 0x012C = 300. It is capped at the size of
    // the memory, so a wrong length cannot carry the copy past the end.
    const std::size_t length = std::min<std::size_t>(memory[2] | memory[3] << 8, memory.size());
    return std::vector<std::uint8_t>(memory.begin(), memory.begin() + length);
}

// Keys of every profile play macros by position: deleting one moves the keys of the macros after
// it, and keys that played it return to their default, exactly as a configuration made without
// it would be written.
TEST_F(TarnixctlE2e, MacroDeleteRewritesTheKeysOfEveryProfile) {
    // Puts a configuration with the given macros on the keyboard. Called without macro 2, it gives
    // the state that the deletion must reach; with it, the state before. B in profile 3 plays the
    // macro with id 3, which is second in {1, 3} but third in {1, 2, 3}, so its entry on the
    // keyboard has to change when macro 2 goes.
    const auto restore = [&](std::vector<int> ids, bool withDeleted) {
        std::unique_ptr<KeyboardConfig> config = FreshConfig();
        for (int id : ids) {
            MacroRecord macro;
            macro.id = static_cast<std::uint16_t>(id);
            // Makes the names M1, M2 and M3 out of one digit, so it serves ids up to 9. The last
            // check looks for "M2" in the list.
            macro.SetName(u"M" + std::u16string(1, static_cast<char16_t>(u'0' + id)));
            config->macros.push_back(macro);
        }
        if (withDeleted) config->Table()[30] = {AssignMacro, 1, 2, 0, 0};  // profile 1, A
        config->Table()[512 * 2 + 48] = {AssignMacro, 1, 3, 0, 0};         // profile 3, B
        config->Table()[512 + 46] = {AssignMacro, 1, 1, 0, 0};             // profile 2, C
        const std::vector<std::uint8_t> bytes = SerializeArchive(*config);
        return Tarnixctl("restore " +
                         home_.Write("macros.fwc", std::string(bytes.begin(), bytes.end())))
            .exitCode;
    };
    ASSERT_EQ(restore({1, 3}, false), 0);
    const std::vector<std::uint8_t> expectedKeys = sim_.Dump("keyblock");
    const std::vector<std::uint8_t> expectedMacros = sim_.Dump("macro");
    ASSERT_EQ(restore({1, 2, 3}, true), 0);
    // The two states must differ, or the comparison after the deletion would prove nothing.
    ASSERT_NE(sim_.Dump("keyblock"), expectedKeys);

    sim_.ClearRequests();
    for (const char* bad : {"macro delete 9", "macro delete x", "macro delete", "macro delete 1 2"})
        EXPECT_EQ(Tarnixctl(bad).exitCode, 2) << bad;
    // Reads are allowed, because the macro's id has to be looked up on the keyboard; the commands
    // that write key blocks (08) and the macro image (0a) are not.
    for (const std::string& command : Commands(sim_.Requests()))
        EXPECT_TRUE(command != "08" && command != "0a" && command != "0A") << "nothing was written";
    const ToolRun unknown = Tarnixctl("macro delete 9", true);
    // Compares the first line alone; what the command prints after it is left open.
    EXPECT_EQ(unknown.output.substr(0, unknown.output.find('\n')),
              "tarnixctl: the keyboard has no macro '9'");

    ASSERT_EQ(Tarnixctl("macro delete 2").exitCode, 0);
    // Equal to the blocks of the configuration made without macro 2: A is back to its default, and
    // the keys that play macros 1 and 3 point to their new places.
    EXPECT_EQ(sim_.Dump("keyblock"), expectedKeys);
    EXPECT_EQ(MacroImage(sim_.Dump("macro")), MacroImage(expectedMacros));
    EXPECT_EQ(Tarnixctl("macro list").output.find("M2"), std::string::npos);
}

// Everything the keyboard holds that the program configures, as the simulator dumps it.
std::vector<std::vector<std::uint8_t>> KeyboardContent(SimulatorProcess& sim) {
    // The order of the four parts is relied on: the export test leaves out the colours by their
    // index, 3.
    return {sim.Dump("keyblock"), MacroImage(sim.Dump("macro")), sim.Dump("lighting"),
            sim.Dump("colors")};
}

TEST_F(TarnixctlE2e, ExportThenImportGivesBackTheKeyboard) {
    const std::string combo = home_.Write("combo.txt", "name = Combo\ncycles = 2\npress A 50\n");
    // The macro import has to come first, since the assignment of `macro:1` needs a macro to name.
    // The rest spreads over keys, lighting and colours of several profiles, so that a mix-up of
    // profiles would show.
    for (const std::string& setup : std::vector<std::string>{
             "macro import " + combo, "assign B key:C", "assign --profile 2 G1 macro:1",
             "assign --profile 3 A function:3", "lighting --profile 2 --mode 4 --speed 1",
             "lighting --profile 1 --multicolor off", "colours A=00FF00",
             "colours --profile 3 FN=123456 GKEYS=654321"}) {
        ASSERT_EQ(Tarnixctl(setup).exitCode, 0) << setup;
    }
    const std::string file = home_.File("keyboard.json");
    ASSERT_EQ(Tarnixctl("export " + file).exitCode, 0);
    const std::string exported = testing::TempFolder::Read(file);
    const nlohmann::json document = nlohmann::json::parse(exported);
    EXPECT_EQ(document["format"], "tarnix-keyboard-configuration");
    EXPECT_EQ(document["version"], 1);
    EXPECT_EQ(document["profiles"][0]["keys"]["B"], "key:C");
    EXPECT_EQ(document["profiles"][1]["keys"]["G1"], "macro:1");
    EXPECT_EQ(document["profiles"][1]["lighting"]["mode"], 4);
    EXPECT_EQ(document["profiles"][2]["colors"]["FN"], "123456");
    EXPECT_EQ(document["profiles"][2]["colors"]["GKEYS"], "654321");
    EXPECT_NE(document["profiles"][2]["colors"]["G"], "654321") << "the key G is not the G-keys";
    EXPECT_EQ(document["macros"][0]["steps"], nlohmann::json::array({"press A 50"}));
    // Multicolour is written as 1 when on, as the lighting view writes it, so the factory's 0xFF
    // is turned off above. From then on export and import give back the same bytes.
    ASSERT_EQ(Tarnixctl("import " + file).exitCode, 0);
    const auto before = KeyboardContent(sim_);

    // Together these touch keys, macros, lighting and colours. The loop after them insists that
    // each of the four parts has changed, because a part left as it was would come back equal
    // without an import.
    for (const char* change :
         {"assign B default", "macro delete 1", "lighting --profile 2 --mode 1 --brightness 1",
          "lighting --profile 1 --color 0000FF --multicolor on", "colours A=FFFFFF",
          "colours --profile 3 --layout 2 FN=000000"}) {
        ASSERT_EQ(Tarnixctl(change).exitCode, 0) << change;
    }
    const auto changed = KeyboardContent(sim_);
    for (std::size_t part = 0; part < before.size(); ++part)
        ASSERT_NE(changed[part], before[part]) << "part " << part << " was changed";

    ASSERT_EQ(Tarnixctl("import " + file).exitCode, 0);
    const auto after = KeyboardContent(sim_);
    // The colours of positions that no key has are not in the file: they keep what the keyboard
    // holds. The keys' own colours come back, as the second export shows.
    constexpr std::size_t kColours = 3;
    for (std::size_t part = 0; part < before.size(); ++part) {
        if (part != kColours) {
            EXPECT_EQ(after[part], before[part]) << "part " << part;
        }
    }
    // The two exports are compared character by character, so the order of the entries and the
    // layout of the text have to be the same as well.
    ASSERT_EQ(Tarnixctl("export " + home_.File("again.json")).exitCode, 0);
    EXPECT_EQ(testing::TempFolder::Read(home_.File("again.json")), exported);
}

TEST_F(TarnixctlE2e, AnImportFileWithAWrongEntryIsNamedAndWritesNothing) {
    const std::string combo = home_.Write("combo.txt", "name = Combo\npress A 50\n");
    ASSERT_EQ(Tarnixctl("macro import " + combo).exitCode, 0);
    ASSERT_EQ(Tarnixctl("export " + home_.File("good.json")).exitCode, 0);
    const nlohmann::json good =
        nlohmann::json::parse(testing::TempFolder::Read(home_.File("good.json")));
    // Returns the good document with the value at one JSON pointer replaced. A name that is not
    // there yet is added, which is how NOSUCHKEY and `volume` get in. All else stays valid, so the
    // error has to come from that one place.
    const auto with = [&](const std::string& pointer, nlohmann::json value) {
        nlohmann::json document = good;
        document[nlohmann::json::json_pointer(pointer)] = std::move(value);
        return document.dump(1);
    };
    // The messages name the place the way the document counts, from 0: profiles[1] is the profile
    // that the command line calls 2. The text with just `{"format": ` is cut off on purpose and
    // tests the parser's own error.
    const std::pair<std::string, std::string> cases[] = {
        {with("/profiles/1/keys/A", "key:NOSUCHKEY"),
         "profiles[1].keys.A: 'key:NOSUCHKEY' is not an action"},
        {with("/profiles/1/keys/B", "macro:9"), "profiles[1].keys.B: 'macro:9' is not an action"},
        {with("/profiles/0/keys/NOSUCHKEY", "default"), "profiles[0].keys.NOSUCHKEY: is not a key"},
        {with("/profiles/2/colors/A", "GG0000"),
         "profiles[2].colors.A: takes six hexadecimal digits RRGGBB"},
        {with("/profiles/2/colors/NOSUCHKEY", "000000"),
         "profiles[2].colors.NOSUCHKEY: is not a key with a colour of its own"},
        {with("/profiles/0/lighting/brightness", 9),
         "profiles[0].lighting.brightness: takes a whole number from 0 to 5"},
        {with("/profiles/0/lighting/volume", 9), "profiles[0].lighting.volume: is unknown"},
        {with("/macros/0/steps/0", "hold A 5"), "macros[0].steps[0]: a step is"},
        {with("/macros/0/cycles", 0), "macros[0].cycles: takes a whole number from 1 to 255"},
        {with("/macros/0/steps/0", "press A 1234"),
         "macros[0].steps[0]: the keyboard keeps pauses in steps of 10 ms: 1234 would become 1230"},
        {with("/macros/0/playMode", 2),
         "macros[0].playMode: the keyboard does not keep a play mode; only 0 can be written"},
        {with("/profiles/0/keys/F1", "launch:/usr/bin/app"),
         "profiles[0].keys.F1: the keyboard cannot launch a program or type a text"},
        {with("/version", 2), "version: must be 1"},
        {with("/format", "other"), "format: must be \"tarnix-keyboard-configuration\""},
        {with("/profiles/2", nullptr), "profiles[2]: must be an object"},
        {"{\"format\": ", "not valid JSON at byte"},
        {with("/profiles/0/lighting/mode", 19),
         "profiles[0].lighting.mode: the keyboard offers no selectable mode 19"},
    };
    const auto content = KeyboardContent(sim_);
    for (const auto& [text, error] : cases) {
        const std::string file = home_.Write("bad.json", text);
        const ToolRun run = Tarnixctl("import " + file, true);
        EXPECT_EQ(run.exitCode, 1) << error;
        EXPECT_EQ(run.output.rfind("tarnixctl: " + file + ": " + error, 0), 0u) << run.output;
        // One newline means one line of output: a wrong entry is answered by its message alone,
        // without a usage text or further errors.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(KeyboardContent(sim_), content) << "nothing was written";
    EXPECT_EQ(Tarnixctl("import").exitCode, 2);
    EXPECT_EQ(Tarnixctl("import " + home_.File("missing.json")).exitCode, 1);
}

// A damaged working archive is renamed before the keyboard's copy takes its place, and said.
TEST_F(TarnixctlE2e, ADamagedWorkingArchiveIsKeptAsideAndSaid) {
    // The folder is made before the first run, so that the command finds a working archive that is
    // not one: 2000 times the letter j.
    std::filesystem::create_directories(home_.File("data/Orvane"));
    const std::string junk(2000, 'j');
    home_.Write("data/Orvane/$Profile0", junk);
    const ToolRun run = Tarnixctl("assign A key:B", true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("was kept as " + home_.File("data/Orvane/$Profile0.corrupt-")),
              std::string::npos)
        << run.output;
    // The end of the new name is not known beforehand, so the file is found by the part before it.
    // Its contents must be the damaged bytes unchanged, for keeping them is the reason for the
    // renaming.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(home_.File("data/Orvane"))) {
        if (entry.path().filename().string().starts_with("$Profile0.corrupt-"))
            kept = testing::TempFolder::Read(entry.path().string()) == junk;
    }
    EXPECT_TRUE(kept);
}

TEST_F(TarnixctlE2e, AReadThatFailsWritesNothingBack) {
    // Fills the key blocks and the macro memory with something that would be lost if a failed read
    // were taken for empty contents and written back.
    ASSERT_EQ(Tarnixctl("assign B key:C").exitCode, 0);
    ASSERT_EQ(Tarnixctl("assign G1 function:3").exitCode, 0);
    const std::string macroFile = home_.Write("m.txt", "name = M\npress A 10\n");
    ASSERT_EQ(Tarnixctl("macro import " + macroFile).exitCode, 0);
    const std::string exported = home_.File("all.json");
    ASSERT_EQ(Tarnixctl("export " + exported).exitCode, 0);
    const std::string exportedText = testing::TempFolder::Read(exported);
    ASSERT_EQ(Tarnixctl("assign C key:D").exitCode, 0);  // so that the import would change it
    const std::vector<std::uint8_t> keyBlocks = sim_.Dump("keyblock");
    const std::vector<std::uint8_t> macros = sim_.Dump("macro");
    const std::vector<std::uint8_t> lighting = sim_.Dump("lighting");
    const std::vector<std::uint8_t> colours = sim_.Dump("colors");

    // Where the reads of the configuration fall among a command's requests (1 = the first).
    sim_.ClearRequests();
    ASSERT_EQ(Tarnixctl("macro list").exitCode, 0);
    const std::vector<std::string> commands = Commands(sim_.Requests());
    // The number, counted from 1, of the nth request with this command, or 0 when there are fewer.
    // `n` is the lambda's own copy and counts down: with commands 03, 07, 03 the call nth("03", 2)
    // gives 3.
    const auto nth = [&](const std::string& command, int n) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (commands[i] == command && --n == 0) return i + 1;
        }
        return std::size_t{0};
    };
    const std::pair<std::size_t, std::string> reads[] = {
        {nth("03", 2), "the active profile"},          // the first status read is the arrival's
        {nth("07", 1), "the key block of profile 1"},  // ten requests per block
        {nth("07", 21), "the key block of profile 3"},
        {nth("09", 1), "the macros"},
    };
    // The numbers were measured with `macro list` and serve for all these commands. That holds as
    // long as each of them begins with the same reads in the same order; a command that read in
    // another order would meet the fault at another place.
    for (const char* command : {"assign A key:Z", "macro import m.txt", "macro list",
                                "macro delete 1", "keys", "export all.json", "import all.json"}) {
        std::string line = command;
        // The short names stand for files in the home folder and are swapped for their paths here,
        // while the failure messages keep the short form.
        if (line.ends_with("m.txt")) line.replace(line.size() - 5, 5, macroFile);
        if (line.ends_with("all.json")) line.replace(line.size() - 8, 8, exported);
        for (const auto& [at, what] : reads) {
            ASSERT_NE(at, 0u) << what;
            sim_.Control("fault refuse 0xFF " + std::to_string(at));
            const ToolRun run = Tarnixctl(line, true);
            sim_.Control("fault clear");
            EXPECT_EQ(run.exitCode, 1) << command << " / " << what;
            EXPECT_NE(run.output.find("cannot read " + what), std::string::npos)
                << command << " / " << what << ": " << run.output;
            EXPECT_EQ(sim_.Dump("keyblock"), keyBlocks) << command << " / " << what;
            EXPECT_EQ(sim_.Dump("macro"), macros) << command << " / " << what;
            EXPECT_EQ(sim_.Dump("lighting"), lighting) << command << " / " << what;
            EXPECT_EQ(sim_.Dump("colors"), colours) << command << " / " << what;
            // An export that cannot read the keyboard must not touch the file of an earlier good
            // export either.
            EXPECT_EQ(testing::TempFolder::Read(exported), exportedText) << command;
        }
    }
}

TEST_F(TarnixctlE2e, WarnsWhenTheDefaultKeyLayoutCannotBeRead) {
    sim_.Control("fault refuse 0xFF 1");  // the first request reads the default key block
    const ToolRun run = Tarnixctl("status", true);
    // The missing layout is a warning and no failure: the command goes on and ends with 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("default key layout could not be read"), std::string::npos)
        << run.output;
}

TEST_F(TarnixctlE2e, ProfileIsReadAndSet) {
    EXPECT_EQ(Tarnixctl("profile").output, "1\n");
    EXPECT_EQ(Tarnixctl("profile 3").output, "3\n");
    // The keyboard counts profiles from 0, so profile 3 is kept as 2, in byte 10 of the status.
    EXPECT_EQ(sim_.Dump("status")[10], 2);
    EXPECT_EQ(Tarnixctl("profile 4").exitCode, 2);
    EXPECT_EQ(Tarnixctl("frobnicate").exitCode, 2);
}

// The settings writes (command 6) of the last run, as "address:bytes" in hex.
std::vector<std::string> SettingsWrites(const std::vector<std::string>& requests) {
    // Takes the hex lines apart: byte 3 is the command, byte 4 the length, bytes 5 and 6 the
    // address with the low byte first, and the data starts at byte 8. The address is printed in
    // decimal, so length 01, address 63 00 and data 02 give "99:02".
    std::vector<std::string> writes;
    for (const std::string& request : requests) {
        if (request.substr(6, 2) != "06") continue;
        const unsigned length = std::stoul(request.substr(8, 2), nullptr, 16);
        const unsigned address =
            std::stoul(request.substr(12, 2) + request.substr(10, 2), nullptr, 16);
        writes.push_back(std::to_string(address) + ":" + request.substr(16, length * 2));
    }
    return writes;
}

TEST_F(TarnixctlE2e, LightingWritesExactlyTheChangedBytes) {
    // The cases run in order on one keyboard, and each starts from what the one before left. An
    // empty list of writes means that no settings write may go out.
    struct Case {
        std::string arguments;
        std::vector<std::string> writes;
    };
    // From the factory record of profile 1 (mode 1, speed 2) with multicolour turned off first.
    const Case cases[] = {
        {"--mode 4", {"0:04"}},
        {"--mode 1", {"0:01", "4:00"}},  // mode 1 also writes the multicolour state
        {"--speed 3", {"2:03"}},
        {"--speed 3", {}},  // unchanged: nothing
        {"--profile 3 --report-rate 2", {"99:02"}},
        {"--color 0000FF", {"4:000000ff"}},
        {"--multicolor on", {"4:01"}},
        {"--mode 19", {}},
    };
    sim_.ClearRequests();
    ASSERT_EQ(Tarnixctl("lighting --multicolor off").exitCode, 0);
    for (const Case& c : cases) {
        sim_.ClearRequests();
        // The exit code is not looked at here, because `--mode 19` is refused while the others
        // succeed; the refusal is checked at the end of the test.
        Tarnixctl("lighting " + c.arguments);
        EXPECT_EQ(SettingsWrites(sim_.Requests()), c.writes) << c.arguments;
    }
    const nlohmann::json shown = nlohmann::json::parse(Tarnixctl("lighting --json").output);
    // The sum of the cases: mode 1 from the second, speed 3 from the third, and the blue that
    // outlived turning multicolour on again.
    EXPECT_EQ(shown["mode"], 1);
    EXPECT_EQ(shown["speed"], 3);
    EXPECT_EQ(shown["color"], "0000FF");
    EXPECT_EQ(shown["multicolor"], true);
    EXPECT_EQ(Tarnixctl("lighting --brightness 9").exitCode, 2);
    EXPECT_EQ(Tarnixctl("lighting --mode 19").exitCode, 2);
}

TEST_F(TarnixctlE2e, ALightingWriteThatDoesNotArriveFails) {
    // Where the settings write falls among the command's requests (1 = the first).
    sim_.ClearRequests();
    ASSERT_EQ(Tarnixctl("lighting --brightness 5").exitCode, 0);
    const std::vector<std::string> requests = sim_.Requests();
    // 0 means not found, since requests are counted from 1. The measured run has to change the
    // brightness for a settings write to show up at all.
    std::size_t write = 0;
    for (std::size_t i = 0; i < requests.size() && write == 0; ++i) {
        if (requests[i].substr(6, 2) == "06") write = i + 1;
    }
    ASSERT_NE(write, 0u);
    for (const std::string fault : {"refuse 0xFF", "unplug"}) {
        // Sets another brightness first, so that the command under test has something to change.
        // An unchanged value sends no write, and the counted request would then be a different one
        // or none.
        ASSERT_EQ(Tarnixctl("lighting --brightness 4").exitCode, 0);
        sim_.Control("fault " + fault + " " + std::to_string(write));
        const ToolRun run = Tarnixctl("lighting --brightness 5", true);
        sim_.Control("fault clear");
        // Brings the keyboard back after the unplugging, so that the next commands find it again.
        sim_.Control("plug");
        EXPECT_EQ(run.exitCode, 1) << fault;
        EXPECT_NE(run.output.find("did not take the lighting change"), std::string::npos)
            << fault << ": " << run.output;
    }
}

// Splits at each newline and keeps empty lines. Text behind the last newline is dropped: "a\nb\n"
// gives a and b, but "a\nb" gives just a.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The preview needs no keyboard: it plays the modes from their tables and never touches it.
TEST_F(TarnixctlE2e, PreviewPrintsTheOutlinesOfEachStep) {
    sim_.ClearRequests();
    // Mode 4 moves every key 2 colours a step along the red-to-yellow ramp 1, 3, 5, 7, 10, 14.
    const ToolRun cycle = Tarnixctl("preview 4 --direction 255 --steps 3 --json");
    ASSERT_EQ(cycle.exitCode, 0);
    const std::vector<std::string> lines = Lines(cycle.output);
    ASSERT_EQ(lines.size(), 3u) << cycle.output;
    // The start of the line is compared as raw text, because parsing would hide the order of the
    // fields and the spacing; the loop below looks at the parsed values.
    EXPECT_EQ(lines[0].rfind(R"({"step": 1, "keys": {"1058": "FF0500", "1075": "FF0500", )", 0), 0u)
        << lines[0];
    // The green parts 05, 0A and 12 are 5, 10 and 18: with two colours a step, every second entry
    // of the ramp from its third on.
    const char* colours[] = {"FF0500", "FF0A00", "FF1200"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json step = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(step["step"], i + 1);
        EXPECT_EQ(step["keys"].size(), 106u) << "every key button but right Windows, with Fn";
        EXPECT_FALSE(step["keys"].contains("1087"));
        for (const auto& [id, colour] : step["keys"].items())
            EXPECT_EQ(colour, colours[i]) << id;
    }
    // Mode 1 in red: column 0 at wave level 42, column 1 at 69.
    const nlohmann::json wave =
        nlohmann::json::parse(Tarnixctl("preview 1 --color FF0000 --direction 255 --json").output);
    // Red is the full 255 brought down to the level of the column: 42 is 2A in hex, and 69 is 45.
    EXPECT_EQ(wave["keys"]["1083"], "2A0000");
    EXPECT_EQ(wave["keys"]["1029"], "450000");
    // Not a terminal: one still frame of the last step, wheel colour 4 = (255, 10, 0).
    const ToolRun still = Tarnixctl("preview 4 --direction 255 --steps 2");
    EXPECT_EQ(still.exitCode, 0);
    // The sequence 48;2;R;G;B sets a background colour. The colour of step 2 has to be there and
    // that of step 1 must not, since a still frame draws the last step alone.
    EXPECT_NE(still.output.find("\x1b[48;2;255;10;0m"), std::string::npos) << still.output;
    EXPECT_EQ(still.output.find("\x1b[48;2;255;5;0m"), std::string::npos);
    EXPECT_TRUE(sim_.Requests().empty());
}

// At a terminal the preview animates until interrupted, then gives back the cursor and the
// colours and ends normally.
TEST_F(TarnixctlE2e, PreviewAnimatesOnATerminalUntilInterrupted) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    // A small machine (the kernel test's guest) may have no pseudo-terminals at all.
    if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal can be opened here";
    // The test keeps the controlling side of the pseudo-terminal and gives the other side to the
    // command, which then finds itself at a terminal and animates. Access has to be granted and
    // the pair unlocked before the other side can be opened.
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    // Copied into a string at once, since ptsname returns a buffer that a later call overwrites.
    const std::string side = ::ptsname(terminal);
    // `exec` replaces the shell by env, and env in turn by tarnixctl, so `child` is the tool
    // itself: the SIGINT reaches it directly, and waitpid gives its own exit status.
    const std::string command = "exec env " + CommandLine("preview 4", home_.Folder());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        // After setsid the child has no controlling terminal. On Linux the first terminal that
        // such a process opens without O_NOCTTY becomes its own.
        const int fd = ::open(side.c_str(), O_RDWR);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::string shown;
    // Takes whatever has been printed so far. The descriptor does not block, so read fails when
    // nothing is waiting, and the loop ends.
    const auto readSome = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, static_cast<std::size_t>(got));
    };
    // Waits for the third step, which shows that the picture moves on, before it interrupts.
    const bool animating = testing::WaitUntil([&] {
        readSome();
        return shown.find("step 3 ") != std::string::npos;
    });
    ::kill(child, SIGINT);
    int status = 0;
    // Goes on reading while it waits: a terminal buffer that filled up would stop the child in a
    // write, and it would not get to its end.
    const bool ended = testing::WaitUntil([&] {
        readSome();
        return ::waitpid(child, &status, WNOHANG) == child;
    });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // Fetches what was printed between the last read and the exit. The sequences that give the
    // cursor back come at the very end, and the last check looks at the end of the text.
    readSome();
    ::close(terminal);
    ASSERT_TRUE(animating) << shown;
    ASSERT_TRUE(ended) << "the preview did not stop on SIGINT";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(shown.find("\x1b[?25l"), std::string::npos) << "the cursor is hidden while it runs";
    EXPECT_TRUE(shown.ends_with("\x1b[0m\x1b[?25h")) << "cursor and colours back at the end";
}

TEST_F(TarnixctlE2e, PreviewRefusesBadInputWithUsage) {
    // Some of these lie close to valid input: 4294967296 is 2 to the power of 32, one more than 32
    // bits hold, and +12345 has six characters like a colour but a sign among them.
    for (const char* arguments :
         {"", "19", "0", "21", "x", "4 --color 12345", "4 --color GG0000", "4 --color +12345",
          "4 --steps 0", "4 --steps 100001", "4 --seed abc", "4 --seed -1", "4 --seed 4294967296",
          "4 --direction 7", "4 --multicolor yes", "4 --bogus 1", "4 --steps"}) {
        const ToolRun run = Tarnixctl(std::string("preview ") + arguments, true);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.output.find("usage: tarnixctl preview MODE"), std::string::npos) << arguments;
    }
}

// A udev root where everything is installed and both interfaces the program opens are tagged.
void InstallUdevFiles(const std::string& root, const SimulatorProcess& sim) {
    namespace fs = std::filesystem;
    // Writes everything anew at each call, so a test can also use it to put back a file that it
    // removed.
    fs::create_directories(root + "/usr/lib/udev/rules.d");
    fs::create_directories(root + "/run/udev/data");
    std::ofstream(root + "/usr/lib/udev/rules.d/70-tarnix.rules") << "# the rule\n";
    const std::string helper = root + "/usr/lib/udev/tarnix-hid-interface";
    std::ofstream(helper) << "#!/bin/sh\n";
    fs::permissions(helper, fs::perms(0755));
    for (unsigned interfaceNumber : {1u, 2u}) {
        const std::string name = fs::path(sim.Node(interfaceNumber)).filename().string();
        // udev names its record of a character device with a c and the device number. The node's
        // `dev` entry in sysfs holds that number, so a node with 240:3 gets the record c240:3.
        std::ifstream numberFile(sim.Roots().sysfs + "/class/hidraw/" + name + "/dev");
        std::string number;
        std::getline(numberFile, number);
        std::ofstream(root + "/run/udev/data/c" + number) << "E:ID_INPUT=1\nG:uaccess\n";
    }
}

// Holds the flock of `file` in a child process until Release.
class LockHolder {
  public:
    // Uses a process rather than a thread, so that the lock's owner has a pid of its own for the
    // commands to name. The child reports on one pipe whether it got the lock, then blocks on the
    // other until the parent closes it. The constructor returns after the report, so Held() is
    // settled from then on.
    explicit LockHolder(const std::string& file) {
        int locked[2];
        int release[2];
        // Not inherited by the programs the test starts meanwhile: they would keep the release
        // pipe open, and the holder would never hear it close.
        if (::pipe2(locked, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release[1]);
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char done = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            [[maybe_unused]] const ssize_t told = ::write(locked[1], &done, 1);
            char ignored;
            // Returns with end of file when Release closes the last write end. The child has
            // closed its own copy above, or it would keep itself waiting. Its exit closes the
            // lock's descriptor, and that frees the lock.
            [[maybe_unused]] const ssize_t waited = ::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(locked[1]);
        ::close(release[0]);
        releaseFd_ = release[1];
        char done = 'n';
        held_ = ::read(locked[0], &done, 1) == 1 && done == 'y';
        ::close(locked[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Held() const { return held_; }
    pid_t Pid() const { return pid_; }
    // May be called twice: both fields go back to -1, so the destructor has nothing left to do
    // after an explicit call. It waits for the child, so the lock is free when it returns. Pid()
    // gives -1 from then on, and a caller that needs the number has to fetch it before.
    void Release() {
        if (releaseFd_ >= 0) ::close(releaseFd_);
        releaseFd_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool held_ = false;
};

// Runs tarnixctl in the background, as a second terminal would; Wait gives its exit and output.
class BackgroundRun {
  public:
    // Members are made in the order of their declaration, so run_ exists before the thread that
    // fills it starts. The thread uses `this`, which is why the object must stay where it was
    // made.
    explicit BackgroundRun(std::string command)
        : thread_([this, command = std::move(command)] { run_ = RunCommand(command); }) {}
    // The join puts the thread's write to run_ before the read here. A second call finds nothing
    // to join and returns the same result. The destructor comes through here too, because
    // destroying a thread that was not joined would end the whole test program.
    ToolRun Wait() {
        if (thread_.joinable()) thread_.join();
        return run_;
    }
    ~BackgroundRun() { Wait(); }

  private:
    ToolRun run_;
    std::thread thread_;
};

// The keys of a profile as `keys --json` lists them: name -> "type value".
std::map<std::string, std::string> KeysOf(const std::string& json, int profile) {
    std::map<std::string, std::string> keys;
    // Parses without exceptions: the empty output of a failed command gives an empty map, so the
    // comparison fails with a message where a throw would break off the test. `profile` counts
    // from 0.
    const nlohmann::json all = nlohmann::json::parse(json, nullptr, false);
    if (!all.is_object()) return keys;
    for (const nlohmann::json& key : all["profiles"][static_cast<std::size_t>(profile)]["keys"])
        keys[key["key"].get<std::string>()] =
            key["type"].get<std::string>() + " " + key.value("value", std::string());
    return keys;
}

// Two commands started together: each keeps the keyboard for its whole read, change and write,
// so both changes are there afterwards, whichever went first.
TEST_F(TarnixctlE2e, TwoCommandsAtOnceBothKeepTheirChange) {
    // Both started at once, as from two terminals; their runs in the order given.
    const auto together = [&](const std::string& first, const std::string& second) {
        // Each constructor returns as soon as its thread is started, so the two runs overlap. The
        // results come back in the order of the arguments, whichever command ended first.
        BackgroundRun one(CommandLine(first, home_.Folder()) + " 2>&1");
        BackgroundRun two(CommandLine(second, home_.Folder()) + " 2>&1");
        return std::pair(one.Wait(), two.Wait());
    };
    const std::string macro = home_.Write("m.txt", "name = Combo\npress A 10\nrelease A 0\n");
    const std::string config = home_.File("config.json");
    // The two commands may meet differently each time, so the race is run more than once. The
    // reset takes the last round's changes away, or they could pass for those of this round.
    for (int round = 0; round < 3; ++round) {
        sim_.Control("reset");
        const auto [imported, assigned] =
            together("macro import " + macro, "assign --profile 1 D key:E");
        ASSERT_EQ(imported.exitCode, 0) << imported.output;
        ASSERT_EQ(assigned.exitCode, 0) << assigned.output;
        EXPECT_NE(Tarnixctl("macro list").output.find("Combo"), std::string::npos) << round;
        EXPECT_EQ(KeysOf(Tarnixctl("keys --json").output, 0)["D"], "key E") << round;
    }
    // An import and a deletion: the keyboard ends as one order or the other leaves it, never
    // with the old keys and the new lighting.
    ASSERT_EQ(Tarnixctl("macro import " + macro).exitCode, 0);
    ASSERT_EQ(Tarnixctl("assign B key:C").exitCode, 0);
    ASSERT_EQ(Tarnixctl("export " + config).exitCode, 0);  // two macros, B types C, mode 1
    ASSERT_EQ(Tarnixctl("assign B default").exitCode, 0);
    ASSERT_EQ(Tarnixctl("lighting --profile 1 --mode 5").exitCode, 0);
    const auto [imported, removed] = together("import " + config, "macro delete 2");
    EXPECT_EQ(imported.exitCode, 0) << imported.output;
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    const std::string macros = Tarnixctl("macro list").output;
    const auto count = std::count(macros.begin(), macros.end(), '\n');
    // If the deletion went last, one macro is left; if the import went last, the two of the file
    // are back. Either order is right.
    EXPECT_TRUE(count == 1 || count == 2) << macros;
    // The file has B typing C and mode 1, and the deletion changes neither, so these must hold
    // whichever command went first.
    EXPECT_EQ(KeysOf(Tarnixctl("keys --json").output, 0)["B"], "key C");
    const nlohmann::json lighting =
        nlohmann::json::parse(Tarnixctl("lighting --profile 1 --json").output);
    EXPECT_EQ(lighting["mode"], 1) << "the import's lighting";
}

// Another program's hold is named at once, waited for, and never blamed on the keyboard.
TEST_F(TarnixctlE2e, AKeyboardHeldElsewhereIsNamedAndWaitedFor) {
    ::setenv("XDG_RUNTIME_DIR", home_.Folder().c_str(), 1);
    std::string error;
    // Finds the lock file through the runtime folder in the environment. The test has just set its
    // own to the folder that the command will get; otherwise the two would look at different
    // locks.
    const std::optional<std::string> lockFile =
        InterprocessLock::LockFileFor(sim_.CommandNode(), error);
    ASSERT_TRUE(lockFile) << error;
    LockHolder holder(*lockFile);
    ASSERT_TRUE(holder.Held());
    // Fetched now, because Release sets the holder's pid back to -1 and the message is checked
    // after that.
    const pid_t holderPid = holder.Pid();
    const auto started = std::chrono::steady_clock::now();
    BackgroundRun status(CommandLine("status", home_.Folder()) + " 2>&1");
    // Holds the lock while the command starts up and meets it, then lets go. The command has to
    // carry on by itself and end with 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    holder.Release();
    const ToolRun run = status.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Named at once, by the holder's name and pid (the test's own process here).
    EXPECT_NE(run.output.find("tarnixctl: waiting for device_e2e_test (pid " +
                              std::to_string(holderPid) + ")"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("replug"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("default key layout"), std::string::npos) << run.output;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// A write the keyboard refuses part-way says what was and was not written, exits 4 and leaves
// its intent; status names it, writing commands refuse to run over it, and repair finishes it.
// A refusal of the very first request wrote nothing, and says so with exit 1.
TEST_F(TarnixctlE2e, ACutWriteIsSaidRecordedAndRepaired) {
    const std::string macro = home_.Write("m.txt", "name = Combo\npress A 10\nrelease A 0\n");
    ASSERT_EQ(Tarnixctl("macro import " + macro).exitCode, 0);
    ASSERT_EQ(Tarnixctl("assign G2 macro:1").exitCode, 0);
    // The macro memory just as it is before the deletion; the refused attempt further down must
    // leave the same bytes.
    const std::vector<std::uint8_t> before = sim_.Dump("macro");

    // A delete of macro 1 reads the keyboard (status, default block, status, 3 key blocks of 10
    // reports, the image's header and the image) before its first write; the fault is counted
    // from there by asking the simulator to refuse the first write of the image or a block.
    sim_.ClearRequests();
    ASSERT_EQ(Tarnixctl("macro delete 1").exitCode, 0);
    const std::vector<std::string> clean = sim_.Requests();
    std::size_t firstWrite = 0;
    for (std::size_t i = 0; i < clean.size() && firstWrite == 0; ++i) {
        const std::string command = clean[i].substr(6, 2);
        if (command == "08" || command == "0a") firstWrite = i + 1;
    }
    ASSERT_GT(firstWrite, 0u);

    // The reset and the same two commands rebuild the state from which the clean run started, so
    // the first write comes again at the number that was counted.
    sim_.Control("reset");
    ASSERT_EQ(Tarnixctl("macro import " + macro).exitCode, 0);
    ASSERT_EQ(Tarnixctl("assign G2 macro:1").exitCode, 0);
    sim_.Control("fault refuse 0xFF " + std::to_string(firstWrite));
    const ToolRun nothing = Tarnixctl("macro delete 1", true);
    EXPECT_EQ(nothing.exitCode, 1) << nothing.output;
    EXPECT_NE(nothing.output.find("Nothing was written to the keyboard"), std::string::npos)
        << nothing.output;
    EXPECT_EQ(sim_.Dump("macro"), before);

    // The first attempt changed nothing, so the count still holds. One request later the first
    // write has been taken and the second is refused: the keyboard is left half written, which is
    // exit 4 instead of 1.
    sim_.Control("fault refuse 0xFF " + std::to_string(firstWrite + 1));
    const ToolRun cut = Tarnixctl("macro delete 1", true);
    EXPECT_EQ(cut.exitCode, 4) << cut.output;
    EXPECT_NE(cut.output.find("took only part of the write"), std::string::npos) << cut.output;
    EXPECT_NE(cut.output.find("Not written"), std::string::npos) << cut.output;
    EXPECT_NE(cut.output.find("tarnixctl repair"), std::string::npos) << cut.output;

    const ToolRun status = Tarnixctl("status", true);
    EXPECT_NE(status.output.find("Unfinished write: tarnixctl macro delete"), std::string::npos)
        << status.output;
    // A command that writes is stopped by the recorded write and gives the same code 4, while
    // status above just mentions it.
    const ToolRun refused = Tarnixctl("assign B key:C", true);
    EXPECT_EQ(refused.exitCode, 4) << refused.output;
    EXPECT_NE(refused.output.find("'tarnixctl repair' finishes it"), std::string::npos);

    const ToolRun repaired = Tarnixctl("repair", true);
    EXPECT_EQ(repaired.exitCode, 0) << repaired.output;
    // Repair carries the deletion through and does not undo it: the macro is gone, and G2, which
    // played it, is back to its default.
    EXPECT_TRUE(Tarnixctl("macro list").output.empty()) << "macro 1 is gone";
    EXPECT_EQ(KeysOf(Tarnixctl("keys --json").output, 0).count("G2"), 0u) << "G2 plays nothing";
    // A finished repair takes the record away, so a second one finds no work, and status no longer
    // speaks of it.
    EXPECT_EQ(Tarnixctl("repair").output, "Nothing to repair: no write to the keyboard was cut off.\n");
    EXPECT_EQ(Tarnixctl("status", true).output.find("Unfinished"), std::string::npos);
}

// Killed inside the macro image's write: the record it left lets repair finish the write.
TEST_F(TarnixctlE2e, AWriteKilledPartWayIsFinishedByRepair) {
    std::string lines = "name = Long\n";
    // 200 steps make the image too long for a single report. The test needs a second one, so that
    // the write can be cut between the two.
    for (int i = 0; i < 200; ++i) lines += i % 2 ? "release A 10\n" : "press A 10\n";
    const std::string longMacro = home_.Write("long.txt", lines);
    const std::string shortMacro = home_.Write("short.txt", "name = Short\npress B 10\n");
    ASSERT_EQ(Tarnixctl("macro import " + longMacro).exitCode, 0);
    ASSERT_EQ(Tarnixctl("assign G5 macro:1").exitCode, 0);
    // What repair has to arrive at: the long macro as number 1, and G5 playing it.
    const std::vector<std::uint8_t> wantedImage = sim_.Dump("macro");
    const std::vector<std::uint8_t> wantedBlocks = sim_.Dump("keyblock");
    const std::string toShort = "macro import " + shortMacro + " --replace 1";
    const std::string toLong = "macro import " + longMacro + " --replace 1";
    // A clean run from the short macro to the long one tells where its second image report is.
    ASSERT_EQ(Tarnixctl(toShort).exitCode, 0);
    sim_.ClearRequests();
    ASSERT_EQ(Tarnixctl(toLong).exitCode, 0);
    std::size_t secondImageReport = 0;
    int images = 0;
    const std::vector<std::string> clean = sim_.Requests();
    for (std::size_t i = 0; i < clean.size() && secondImageReport == 0; ++i) {
        // `images` goes up for the 0a requests alone, because && does not reach the count for
        // others. At the second one the number of the request, counted from 1, is kept and the
        // loop ends.
        if (clean[i].substr(6, 2) == "0a" && ++images == 2) secondImageReport = i + 1;
    }
    ASSERT_GT(secondImageReport, 0u);
    // Back to the short macro, so that the run to be killed starts where the measured one did and
    // its requests have the same numbers.
    ASSERT_EQ(Tarnixctl(toShort).exitCode, 0);

    // The same run again, its second image report taken but never answered: killed there.
    sim_.ClearRequests();
    sim_.Control("fault noreply 1000 " + std::to_string(secondImageReport));
    BackgroundRun killed(CommandLine(toLong, home_.Folder()) + " 2>&1");
    // When the log has reached this length, the simulator has received the second image report,
    // and the command is still waiting for its answer. Killing it any earlier could miss the image
    // write.
    ASSERT_TRUE(testing::WaitUntil([&] { return sim_.Requests().size() >= secondImageReport; }));
    // The pattern does not match the shell that runs pkill.
    EXPECT_EQ(std::system("pkill -KILL -f 'long[.]txt --replace 1'"), 0);
    // `long[.]txt` as a pattern matches the text long.txt, but not itself, so the shell that
    // carries the pattern in its own command line is spared. The wait makes sure that the killed
    // run is over before the fault is cleared.
    killed.Wait();
    sim_.Control("fault clear");
    // The image's old bytes lie beyond the short one's end, so only the keys show the cut: G5 was
    // taken off its macro before the image went, and not put back.
    EXPECT_NE(sim_.Dump("keyblock"), wantedBlocks);
    EXPECT_NE(Tarnixctl("status", true).output.find("Unfinished write"), std::string::npos);
    const ToolRun repaired = Tarnixctl("repair", true);
    EXPECT_EQ(repaired.exitCode, 0) << repaired.output;
    EXPECT_EQ(sim_.Dump("macro"), wantedImage);
    EXPECT_EQ(sim_.Dump("keyblock"), wantedBlocks);
}

// Whatever an import cannot write is found before the first write: nothing is sent.
TEST_F(TarnixctlE2e, AnImportWhoseMacrosDoNotFitSendsNothing) {
    nlohmann::json steps = nlohmann::json::array();
    // The status test shows a macro capacity of 8192. Two macros of 1100 steps each do not fit in
    // it, which the import has to work out before it sends anything.
    for (int i = 0; i < 1100; ++i) steps.push_back(i % 2 ? "release A 10" : "press A 10");
    ASSERT_EQ(Tarnixctl("export " + home_.File("now.json")).exitCode, 0);
    nlohmann::json config = nlohmann::json::parse(testing::TempFolder::Read(home_.File("now.json")));
    for (nlohmann::json& profile : config["profiles"]) {
        // Lighting and colours are changed as well, so that an import which wrote these first and
        // found out about the macros later would be caught below.
        profile["lighting"]["mode"] = 3;
        profile["colors"]["A"] = "FF0000";
    }
    for (int id = 1; id <= 2; ++id)
        config["macros"].push_back(
            {{"id", id}, {"name", "M"}, {"cycles", 1}, {"playMode", 0}, {"steps", steps}});
    const std::string file = home_.Write("big.json", config.dump());
    sim_.ClearRequests();
    const ToolRun run = Tarnixctl("import " + file, true);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Nothing was written to the keyboard"), std::string::npos)
        << run.output;
    for (const std::string& request : sim_.Requests()) {
        const std::string command = request.substr(6, 2);
        EXPECT_TRUE(command != "06" && command != "08" && command != "0a" && command != "11")
            << "a write went out: " << request.substr(0, 16);
    }

    // Macros that fit only without their names are written without them, and that is said.
    config["macros"] = nlohmann::json::array();
    // Twenty names of 240 characters are 4800 characters, while each macro has just two steps, so
    // it is the names that take the room.
    for (int id = 1; id <= 20; ++id) {
        config["macros"].push_back({{"id", id},
                                    {"name", std::string(240, 'n')},
                                    {"cycles", 1},
                                    {"playMode", 0},
                                    {"steps", {"press A 10", "release A 0"}}});
    }
    const ToolRun nameless = Tarnixctl("import " + home_.Write("names.json", config.dump()), true);
    EXPECT_EQ(nameless.exitCode, 0) << nameless.output;
    EXPECT_NE(nameless.output.find("the macro names do not fit"), std::string::npos)
        << nameless.output;
}

// A key the file leaves out keeps the colour it has on the keyboard, whatever the colour
// layout files in the data folder hold.
TEST_F(TarnixctlE2e, AnImportKeepsTheColoursOfKeysItLeavesOut) {
    ASSERT_EQ(Tarnixctl("export " + home_.File("now.json")).exitCode, 0);
    nlohmann::json config = nlohmann::json::parse(testing::TempFolder::Read(home_.File("now.json")));
    // Replaces the whole colour object of profile 1, so that A is the single key the file still
    // names there.
    config["profiles"][0]["colors"] = {{"A", "FF0000"}};
    const std::vector<std::uint8_t> before = sim_.Dump("colors 0");
    ASSERT_EQ(Tarnixctl("import " + home_.Write("a.json", config.dump())).exitCode, 0);
    const std::vector<std::uint8_t> after = sim_.Dump("colors 0");
    std::size_t changed = 0;
    // Compares three bytes at a time, one position each, and adds 1 for each that differs. A count
    // of 1 shows both that A was painted and that the colours of the other positions were kept.
    for (std::size_t at = 0; at + 2 < after.size(); at += 3)
        changed += !std::equal(after.begin() + static_cast<std::ptrdiff_t>(at),
                               after.begin() + static_cast<std::ptrdiff_t>(at + 3),
                               before.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(changed, 1u) << "only A";
}

// Each case spoils one thing of a working set-up; the doctor names it and its fix, and every
// other check stays as it was.
TEST_F(TarnixctlE2e, DoctorNamesWhatKeepsTheKeyboardFromTheUser) {
    const std::string udevRoot = home_.File("udev");
    InstallUdevFiles(udevRoot, sim_);
    const std::string command = sim_.CommandNode();
    const std::string helper = udevRoot + "/usr/lib/udev/tarnix-hid-interface";
    ::setenv("XDG_RUNTIME_DIR", home_.Folder().c_str(), 1);
    std::string error;
    const std::optional<std::string> lockFile = InterprocessLock::LockFileFor(command, error);
    ASSERT_TRUE(lockFile) << error;
    // Shared by the functions of the lock case: `spoil` makes the holder, `expected` asks it for
    // its pid, and `mend` lets it go. In the other cases it is empty.
    std::unique_ptr<LockHolder> holder;

    // `expected` is a function, not a list, because the text of the lock case contains the pid of
    // a process that does not exist until `spoil` has run. It has to be called before `mend`.
    struct Case {
        std::string name;
        std::function<void()> spoil;
        std::function<void()> mend;
        std::function<std::vector<std::string>()> expected;  // in the output; none: all is well
    };
    const Case cases[] = {
        {"healthy", [] {}, [] {}, [] { return std::vector<std::string>{}; }},
        {"unreadable node",
         [&] { std::filesystem::permissions(command, std::filesystem::perms::none); },
         [&] { std::filesystem::permissions(command, std::filesystem::perms(0600)); },
         [&] {
             return std::vector<std::string>{
                 "failed  access: cannot open " + command + " (command) for reading and writing",
                 "fix: sudo udevadm control --reload && sudo udevadm trigger, and plug the "
                 "keyboard in again; or for now: sudo setfacl -m u:",
                 ":rw " + command + "\n"};
         }},
        {"helper missing", [&] { std::filesystem::remove(helper); },
         [&] { InstallUdevFiles(udevRoot, sim_); },
         [] {
             return std::vector<std::string>{
                 "failed  udev helper: /usr/lib/udev/tarnix-hid-interface is missing",
                 "fix: in the source tree: sudo cmake --install build-release --prefix /usr"};
         }},
        {"lock held", [&] { holder = std::make_unique<LockHolder>(*lockFile); },
         [&] { holder.reset(); },
         [&] {
             const std::string pid = std::to_string(holder->Pid());
             return std::vector<std::string>{
                 "failed  lock: the keyboard's lock " + *lockFile + " is held by process " + pid,
                 "fix: let it finish, or end it: kill " + pid + "\n"};
         }},
    };
    for (const Case& c : cases) {
        c.spoil();
        if (holder) {
            ASSERT_TRUE(holder->Held()) << c.name;
        }
        const std::vector<std::string> expected = c.expected();
        // Removes the login session of whoever runs the test from the environment and points the
        // doctor at the udev folder made above, so that the machine's own set-up does not decide
        // the result.
        const ToolRun run = Run("env -u XDG_SESSION_ID TARNIX_UDEV_ROOT='" + udevRoot + "' " +
                                CommandLine("doctor", home_.Folder()) + " 2>&1");
        const ToolRun json = Run("env -u XDG_SESSION_ID TARNIX_UDEV_ROOT='" + udevRoot + "' " +
                                 CommandLine("doctor --json", home_.Folder()) + " 2>/dev/null");
        // Undone as soon as both runs are over. The expected texts and the outputs are already
        // copied, so the checks below do not need the spoilt state.
        c.mend();
        EXPECT_EQ(run.exitCode, expected.empty() ? 0 : 1) << c.name << "\n" << run.output;
        EXPECT_EQ(json.exitCode, run.exitCode) << c.name;
        for (const std::string& text : expected)
            EXPECT_NE(run.output.find(text), std::string::npos) << c.name << ": " << text << "\n"
                                                                << run.output;
        // One check fails in each spoilt case: the others do not take the blame.
        std::size_t failures = 0;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            failures += line.starts_with("failed ") ? 1 : 0;
        EXPECT_EQ(failures, expected.empty() ? 0u : 1u) << c.name << "\n" << run.output;
        // The JSON form must agree with the text form: its exit code is the same, and "ok" is true
        // just in the healthy case.
        const nlohmann::json document = nlohmann::json::parse(json.output, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << c.name << ": " << json.output;
        EXPECT_EQ(document["ok"], expected.empty()) << c.name;
    }
}

// The keyboard's command node that this user may not open: status (through the message every
// open gives) and the doctor name one fix, the one for a program run from its build folder,
// with the rule and helper put in place first when they are missing.
TEST_F(TarnixctlE2e, StatusAndDoctorGiveOneFixForANodeThatMayNotBeOpened) {
    const std::string command = sim_.CommandNode();
    const std::string installed = home_.File("udev");
    InstallUdevFiles(installed, sim_);
    const std::string missing = home_.File("no-udev");
    std::filesystem::create_directories(missing);
    ::setenv("XDG_RUNTIME_DIR", home_.Folder().c_str(), 1);
    std::filesystem::permissions(command, std::filesystem::perms::none);
    for (const auto& [root, filesInstalled] :
         {std::pair{installed, true}, std::pair{missing, false}}) {
        // The expected words come from the function that makes them, so they can change without
        // breaking the test, which asks that both commands give the same fix. The check for `sudo
        // cmake` below makes sure that the text for missing files really differs.
        const std::string fix = UdevAccessFix(Installation::SourceTree, filesInstalled);
        const std::string environment = "env TARNIX_UDEV_ROOT='" + root + "' ";
        // Status gives its message on standard error and the doctor its findings on standard
        // output, so each of the two runs keeps just that stream.
        const ToolRun status =
            Run(environment + CommandLine("status", home_.Folder()) + " 2>&1 >/dev/null");
        const ToolRun doctor =
            Run(environment + CommandLine("doctor", home_.Folder()) + " 2>/dev/null");
        EXPECT_NE(status.output.find("no permission to open " + command +
                                     ", a node of the keyboard. Fix: " + fix + ";"),
                  std::string::npos)
            << status.output;
        EXPECT_NE(doctor.output.find("fix: " + fix + "; or for now: sudo setfacl"),
                  std::string::npos)
            << doctor.output;
        if (!filesInstalled) {
            EXPECT_NE(fix.find("sudo cmake --install build-release --prefix /usr"),
                      std::string::npos);
            EXPECT_NE(doctor.output.find("failed  udev rule"), std::string::npos);
            EXPECT_NE(doctor.output.find("fix: " + fix + "\n"), std::string::npos)
                << "the rule's fix is the same\n"
                << doctor.output;
        }
    }
    std::filesystem::permissions(command, std::filesystem::perms(0600));
}

// Gives the standard output without the exit code, so a command that fails shows itself to the
// callers through text that is missing or different.
std::string ShellOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

// What the bash completion offers while `line` is typed, one word a line.
std::vector<std::string> Completions(testing::TempFolder& folder, const std::string& line) {
    // On a Tab, bash sets COMP_LINE and COMP_POINT, calls the function and reads COMPREPLY; the
    // script does the same by hand, with the cursor at the end of the line. The test on the
    // array's size is needed because printf with no words would still print an empty line, which
    // would count as an offer.
    const std::string script = folder.Write(
        "complete.sh", "source '" TARNIX_COMPLETION_PATH "'\nCOMP_LINE='" + line +
                           "'\nCOMP_POINT=${#COMP_LINE}\n_tarnixctl\n"
                           "((${#COMPREPLY[@]})) && printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    return Lines(ShellOutput("bash '" + script + "'"));
}

// Gives the same marker for any text asked for, so the names checked with it have to be found
// without the help of the user interface's texts.
class NoTexts final : public TextLookup {
  public:
    std::string Text(std::string_view) const override { return "#Error"; }
};

TEST(TarnixctlCompletion, OffersCommandsOptionsKeysAndActions) {
    testing::TempFolder folder;
    // An offer replaces the word being typed, and bash also splits words at a colon, so after
    // `media:` just the part behind it is offered. A key to be coloured comes with its equals
    // sign. `--layout 1` offers 1 and 10, the two numbers that begin with what is typed.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"tarnixctl co", {"colours"}},
        {"tarnixctl macro d", {"delete"}},
        {"tarnixctl keys --", {"--profile", "--json"}},
        {"tarnixctl assign --profile 2 LSH", {"LSHIFT"}},
        {"tarnixctl assign A media:MEDIA_MU", {"MEDIA_MUTE_8"}},
        {"tarnixctl assign A key:RCT", {"RCTRL"}},
        {"tarnixctl colours A=00FF00 LSH", {"LSHIFT="}},
        {"tarnixctl colours --layout 1", {"1", "10"}},
        {"tarnixctl lighting --profile 2 --multicolor ", {"on", "off"}},
        {"tarnixctl import --", {}},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Completions(folder, line), expected) << line;

    // Every command the overview lists, and no other.
    const std::string overview = ShellOutput("'" TARNIX_CTL_PATH "' --help");
    std::vector<std::string> commands;
    // Skips the heading and reads up to the first empty line. A command stands behind two spaces
    // and ends at the next one: for "  status  ..." find gives 8, and substr(2, 6) gives "status".
    const std::vector<std::string> lines = Lines(overview.substr(overview.find("Commands:\n")));
    for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i)
        commands.push_back(lines[i].substr(2, lines[i].find(' ', 2) - 2));
    // Help itself is offered too, but does not stand in the list of commands, so it is added by
    // hand. Both lists are then sorted, since their order does not matter here.
    commands.push_back("help");
    commands.push_back("--help");
    std::vector<std::string> offered = Completions(folder, "tarnixctl ");
    std::sort(commands.begin(), commands.end());
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, commands);

    // Every key name tarnixctl has, each a name it reads back as that key.
    const NoTexts texts;
    // The path is passed as $0 of the inner bash, so it needs no quoting inside the script's text.
    // The list is left unquoted on purpose: the shell splits it into words, and printf puts each
    // on a line of its own.
    const std::vector<std::string> keys = Lines(ShellOutput(
        "bash -c 'source \"$0\"; printf \"%s\\n\" $_tarnixctl_keys' '" TARNIX_COMPLETION_PATH "'"));
    for (const std::string& key : keys) {
        // Goes both ways: the word must name a key, and that key's name must be the same word
        // again. A second name for a key would fail here.
        const std::optional<KeyCode> code = KeyNamed(key, texts);
        EXPECT_TRUE(code && KeyCodeName(*code) == key) << key;
    }
    // The other direction: a name that reads back as its own key must be among the completions.
    // Slot 0 is left out. A name of several digits is a bare code and is skipped, while a single
    // digit such as "1" is the name of a key and counts.
    for (int slot = 1; slot < kKeySlotCount; ++slot) {
        const std::string name = KeyCodeName(KeyCodeOfIndex(slot));
        // A key without a name of its own is written as its code.
        const bool unnamed =
            name.size() > 1 && name.find_first_not_of("0123456789") == std::string::npos;
        if (unnamed || KeyNamed(name, texts) != KeyCodeOfIndex(slot)) continue;
        EXPECT_NE(std::find(keys.begin(), keys.end(), name), keys.end()) << name;
    }
}

class TarnixctlNoKeyboardE2e : public TarnixctlE2e {
  protected:
    // Starts the simulator with the keyboard absent. SetUp still demands that the simulator itself
    // is ready, so exit code 3 cannot come from a failed start.
    TarnixctlNoKeyboardE2e() : TarnixctlE2e({"--unplugged"}) {}
};

TEST_F(TarnixctlNoKeyboardE2e, ExitsWithThree) {
    EXPECT_EQ(Tarnixctl("status").exitCode, 3);
    // The missing keyboard is an answer as well as a failure: with --json the command still prints
    // its document, in which "connected" is false.
    EXPECT_EQ(Tarnixctl("status --json").output.find("\"connected\": false") != std::string::npos,
              true);
    EXPECT_EQ(Tarnixctl("backup " + home_.File("x.fwc")).exitCode, 3);
}

}  // namespace
}  // namespace tarnix
