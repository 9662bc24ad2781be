// What the doctor reads from the system's records: the kernel's lock table, udev's database and
// rule folders, logind's session records and the hidraw device numbers.
#include <gtest/gtest.h>

#include <filesystem>

#include "device/keyboard_nodes.h"
#include "device/udev_records.h"
#include "platform/lock_holders.h"
#include "platform/login_session.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

TEST(LockTable, NamesTheHoldersOfThatFileOnly) {
    const LockedFile file{0x08, 0x01, 5678};
    const std::string table =
        "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF\n"
        "1: -> FLOCK  ADVISORY  WRITE 4321 08:01:5678 0 EOF\n"  // waits: holds nothing
        "2: FLOCK  ADVISORY  WRITE 1111 08:02:5678 0 EOF\n"     // another file system
        "3: FLOCK  ADVISORY  WRITE 2222 08:01:5679 0 EOF\n"     // another file
        "4: POSIX  ADVISORY  WRITE 3333 08:01:5678 0 EOF\n"     // not the program's kind of lock
        "5: FLOCK  ADVISORY  READ 1234 08:01:5678 0 EOF\n"      // the same holder again
        "6: FLOCK  ADVISORY  WRITE 0 08:01:5678 0 EOF\n"        // no process
        "7: FLOCK  ADVISORY  WRITE 77 0a:1f:5678 0 EOF\n"       // hexadecimal device numbers
        "8: FLOCK garbage\n"
        "9: FLOCK  ADVISORY  WRITE 99 08:01:5678";  // no line end
    EXPECT_EQ(ParseFlockHolders(table, file), (std::vector<pid_t>{1234, 99}));
    EXPECT_EQ(ParseFlockHolders(table, {0x0A, 0x1F, 5678}), (std::vector<pid_t>{77}));
    EXPECT_TRUE(ParseFlockHolders("", file).empty());
}

TEST(LockTable, AMissingLockFileIsAFreeLock) {
    testing::TempFolder folder;
    const LockHolders holders = LockHoldersOf(folder.File("none.lock"));
    EXPECT_EQ(holders.status, LockHolders::Status::Known);
    EXPECT_TRUE(holders.pids.empty());
    const std::string file = folder.Write("x.lock", "");
    EXPECT_EQ(LockHoldersOf(file, folder.File("no-proc")).status, LockHolders::Status::Unknown);
}

TEST(UdevDatabase, TellsTheUaccessTag) {
    const std::pair<std::string_view, bool> cases[] = {
        {"E:ID_INPUT=1\nG:uaccess\n", true},    {"Q:uaccess", true}, {"G:seat\nQ:seat\n", false},
        {"G:uaccess2\nE:TAG=uaccess\n", false}, {"", false},
    };
    for (const auto& [record, tagged] : cases)
        EXPECT_EQ(UdevRecordTagsUaccess(record), tagged) << record;
}

TEST(UdevDatabase, RuleHelperAndRecordsUnderARoot) {
    testing::TempFolder root;
    const std::string base = root.File("r");
    EXPECT_TRUE(InstalledUdevRules(base).empty());
    EXPECT_FALSE(UdevHelperInstalled(base));
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::NoDatabase);

    namespace fs = std::filesystem;
    for (const char* folder : {"/usr/lib/udev/rules.d", "/etc/udev/rules.d"}) {
        fs::create_directories(base + folder);
        root.Write(std::string("r") + folder + "/70-tarnix.rules", "");
    }
    EXPECT_EQ(InstalledUdevRules(base),
              (std::vector<std::string>{"/etc/udev/rules.d/70-tarnix.rules",
                                        "/usr/lib/udev/rules.d/70-tarnix.rules"}))
        << "the copy in /etc wins";
    const std::string helper = root.Write("r/usr/lib/udev/tarnix-hid-interface", "");
    EXPECT_FALSE(UdevHelperInstalled(base)) << "not executable";
    fs::permissions(helper, fs::perms(0755));
    EXPECT_TRUE(UdevHelperInstalled(base));

    fs::create_directories(base + "/run/udev/data");
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::NoRecord);
    root.Write("r/run/udev/data/c241:2", "G:seat\n");
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::Untagged);
    root.Write("r/run/udev/data/c241:2", "G:seat\nG:uaccess\n");
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::Tagged);
}

TEST(DeviceNumber, ParsesTheSysfsRecord) {
    EXPECT_EQ(ParseDeviceNumber("241:2\n")->minor, 2u);
    EXPECT_EQ(ParseDeviceNumber("241:2")->major, 241u);
    for (std::string_view bad : {"", "241", ":2", "241:", "241:2:3", "a:2", "241:2\n\n", "-1:2"})
        EXPECT_FALSE(ParseDeviceNumber(bad)) << bad;
}

TEST(LoginSession, ActiveInactiveOrUnknownWithTheReason) {
    testing::TempFolder folder;
    const std::string sessions = folder.File("sessions");
    using Status = SessionActivity::Status;
    EXPECT_EQ(SessionActivityOf(sessions, "3").status, Status::Unknown) << "no logind";
    std::filesystem::create_directory(sessions);
    folder.Write("sessions/3", "UID=1000\nACTIVE=1\nSEAT=seat0\nSTATE=active\n");
    folder.Write("sessions/4", "ACTIVE=0\nSEAT=seat0\nSTATE=online\n");
    folder.Write("sessions/5", "ACTIVE=1\nSTATE=active\n");  // a remote login
    folder.Write("sessions/6", "SEAT=seat0\n");
    struct Case {
        std::optional<std::string> id;
        Status status;
        std::string_view detail;
    };
    const Case cases[] = {
        {"3", Status::Active, "session 3 on seat0 is active"},
        {"4", Status::Inactive, "not the active one (state online)"},
        {"5", Status::Unknown, "no seat"},
        {"6", Status::Unknown, "does not say"},
        {"7", Status::Unknown, "no readable record"},
        {std::nullopt, Status::Unknown, "XDG_SESSION_ID is not set"},
        {"../sessions/3", Status::Unknown, "not a session id"},
    };
    for (const Case& c : cases) {
        const SessionActivity activity = SessionActivityOf(sessions, c.id);
        EXPECT_EQ(activity.status, c.status) << c.id.value_or("unset");
        EXPECT_NE(activity.detail.find(c.detail), std::string::npos) << activity.detail;
    }
}

}  // namespace
}  // namespace tarnix
