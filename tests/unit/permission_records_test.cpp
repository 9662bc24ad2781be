// What the doctor reads from the system's records: the kernel's lock table, udev's database and
// rule folders, logind's session records and the hidraw device numbers.
#include <gtest/gtest.h>

#include <filesystem>

#include "device/keyboard_nodes.h"
#include "device/permission_check.h"
#include "device/udev_records.h"
#include "platform/lock_holders.h"
#include "platform/login_session.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

TEST(LockTable, NamesTheHoldersOfThatFileOnly) {
    // The three values are the device's major and minor number and the inode, written 08:01:5678
    // in the table.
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
    // Process 1234 holds two matching rows but is listed once. Row 8 is malformed and is passed
    // over without ending the parse, so 99 in the last row is still found.
    EXPECT_EQ(ParseFlockHolders(table, file), (std::vector<pid_t>{1234, 99}));
    // Read as decimal, 0a:1f would not match these numbers.
    EXPECT_EQ(ParseFlockHolders(table, {0x0A, 0x1F, 5678}), (std::vector<pid_t>{77}));
    EXPECT_TRUE(ParseFlockHolders("", file).empty());
}

TEST(LockTable, AMissingLockFileIsAFreeLock) {
    testing::TempFolder folder;
    // Nobody can hold a lock on a file that does not exist, so the answer is a definite "no
    // holders" rather than Unknown.
    const LockHolders holders = LockHoldersOf(folder.File("none.lock"));
    EXPECT_EQ(holders.status, LockHolders::Status::Known);
    EXPECT_TRUE(holders.pids.empty());
    const std::string file = folder.Write("x.lock", "");
    // The second argument stands in for /proc. The lock file exists here but the lock table cannot
    // be read, and that must not be reported as a free lock.
    EXPECT_EQ(LockHoldersOf(file, folder.File("no-proc")).status, LockHolders::Status::Unknown);
}

TEST(UdevDatabase, TellsTheUaccessTag) {
    // The tag counts after G: or Q: and only as a whole word, so uaccess2 does not match, and
    // neither does the same word in an E: property. A record without a final line end is still
    // read.
    const std::pair<std::string_view, bool> cases[] = {
        {"E:ID_INPUT=1\nG:uaccess\n", true},    {"Q:uaccess", true}, {"G:seat\nQ:seat\n", false},
        {"G:uaccess2\nE:TAG=uaccess\n", false}, {"", false},
    };
    for (const auto& [record, tagged] : cases)
        EXPECT_EQ(UdevRecordTagsUaccess(record), tagged) << record;
}

TEST(UdevDatabase, RuleHelperAndRecordsUnderARoot) {
    testing::TempFolder root;
    // The folder r is not created yet, so the first three checks run against a root where nothing
    // exists.
    const std::string base = root.File("r");
    EXPECT_TRUE(InstalledUdevRules(base).empty());
    EXPECT_FALSE(UdevHelperInstalled(base));
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::NoDatabase);

    namespace fs = std::filesystem;
    // The folder under /usr/lib is filled first, yet the /etc copy is expected first, so the order
    // of the result comes from precedence and not from creation. The returned paths leave out the
    // root.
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
    // Now the database folder exists but holds no entry for this device, which is told apart from
    // having no database at all.
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::NoRecord);
    // The record is named after the device: c for a character device, then its major and minor
    // number.
    root.Write("r/run/udev/data/c241:2", "G:seat\n");
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::Untagged);
    root.Write("r/run/udev/data/c241:2", "G:seat\nG:uaccess\n");
    EXPECT_EQ(UaccessTagOf(base, {241, 2}), UaccessTag::Tagged);
}

// The fix for nodes the user may not open fits how the program came onto the machine: a package
// is installed again, a build of the source tree is installed from its release build.
TEST(UdevAccessFix, FitsHowTheProgramWasInstalled) {
    testing::TempFolder folder;
    // The Skins folder beside the program marks a source tree; usr/bin has none and counts as a
    // package. Neither executable needs to exist.
    std::filesystem::create_directories(folder.File("src/build/bin/Skins"));
    std::filesystem::create_directories(folder.File("usr/bin"));
    EXPECT_EQ(InstallationOf(AppPaths::FromExecutable(folder.File("src/build/bin/tarnixctl"))),
              Installation::SourceTree);
    EXPECT_EQ(InstallationOf(AppPaths::FromExecutable(folder.File("usr/bin/tarnixctl"))),
              Installation::Package);

    const std::string apply = "sudo udevadm control --reload && sudo udevadm trigger";
    struct Case {
        Installation installation;
        // Once the rule and helper are in place, udev only has to reload and apply them, so the
        // fix is then the same for both kinds of installation.
        bool filesInstalled;
        std::string_view begins;
        bool applies;  // names udev's reload and trigger
    };
    const Case cases[] = {
        {Installation::Package, false, "sudo apt install --reinstall tarnix ", false},
        {Installation::SourceTree, false,
         "in the source tree: sudo cmake --install build-release --prefix /usr", true},
        {Installation::Package, true, apply, true},
        {Installation::SourceTree, true, apply, true},
    };
    for (const Case& c : cases) {
        const std::string fix = UdevAccessFix(c.installation, c.filesInstalled);
        EXPECT_TRUE(fix.starts_with(c.begins)) << fix;
        EXPECT_EQ(fix.find(apply) != std::string::npos, c.applies) << fix;
        EXPECT_TRUE(fix.ends_with("plug the keyboard in again")) << fix;
        // The blank after build matters: without it the search would also match build-release,
        // which the source tree fix does name.
        EXPECT_EQ(fix.find("--install build "), std::string::npos) << "never the test build";
        if (c.installation == Installation::Package) {
            EXPECT_EQ(fix.find("cmake"), std::string::npos) << "no source tree: " << fix;
        }
    }

    // The doctor gives its missing rule and helper the fix of its installation.
    for (Installation installation : {Installation::Package, Installation::SourceTree}) {
        DoctorSetup setup;
        // None of the folders named here is created, so the rule and the helper are missing
        // whatever the machine running the test has installed.
        setup.hid = {folder.File("sys"), folder.File("dev")};
        setup.udevRoot = folder.File("udev");
        setup.sessionsFolder = folder.File("sessions");
        setup.procRoot = folder.File("proc");
        setup.installation = installation;
        int fixed = 0;
        for (const DoctorCheck& check : RunPermissionChecks(setup)) {
            if (check.name == "udev rule" || check.name == "udev helper") {
                EXPECT_EQ(check.status, CheckStatus::Failed) << check.name;
                EXPECT_EQ(check.fix, UdevAccessFix(installation, false)) << check.name;
                ++fixed;
            }
        }
        // The loop checks only the entries it recognises by name. Without this count it would pass
        // even if both were renamed or left out.
        EXPECT_EQ(fixed, 2);
    }
}

TEST(DeviceNumber, ParsesTheSysfsRecord) {
    EXPECT_EQ(ParseDeviceNumber("241:2\n")->minor, 2u);
    EXPECT_EQ(ParseDeviceNumber("241:2")->major, 241u);
    // One line end is accepted, as sysfs values end in one, but two are not. A sign, a missing
    // part or a third number is refused as well.
    for (std::string_view bad : {"", "241", ":2", "241:", "241:2:3", "a:2", "241:2\n\n", "-1:2"})
        EXPECT_FALSE(ParseDeviceNumber(bad)) << bad;
}

TEST(LoginSession, ActiveInactiveOrUnknownWithTheReason) {
    testing::TempFolder folder;
    const std::string sessions = folder.File("sessions");
    using Status = SessionActivity::Status;
    // The sessions folder has not been created yet, so even a well-formed id gives Unknown.
    EXPECT_EQ(SessionActivityOf(sessions, "3").status, Status::Unknown) << "no logind";
    std::filesystem::create_directory(sessions);
    folder.Write("sessions/3", "UID=1000\nACTIVE=1\nSEAT=seat0\nSTATE=active\n");
    folder.Write("sessions/4", "ACTIVE=0\nSEAT=seat0\nSTATE=online\n");
    folder.Write("sessions/5", "ACTIVE=1\nSTATE=active\n");  // a remote login
    // This record has a seat but no ACTIVE line, the reverse of session 5, which is active but has
    // no seat. Neither is enough to call a session active or inactive.
    folder.Write("sessions/6", "SEAT=seat0\n");
    struct Case {
        std::optional<std::string> id;
        Status status;
        std::string_view detail;
    };
    // The last id would lead to the existing record of session 3 if it were joined to the folder,
    // so its refusal has to come from the form of the id and not from a missing file.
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
