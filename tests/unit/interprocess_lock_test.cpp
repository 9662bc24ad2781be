/*
 * Checks a lock between processes that is built on a file: one holder at a time, a separate lock
 * file for each device node, and an error text when the file cannot be used. LockFileFor picks the
 * path from XDG_RUNTIME_DIR, and Acquire waits up to the time given before it reports failure.
 */
#include "platform/interprocess_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "scoped_env.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;

TEST(InterprocessLock, OneHolderAtATime) {
    testing::TempFolder folder;
    InterprocessLock first(folder.File("device.lock"));
    InterprocessLock second(folder.File("device.lock"));  // another open: as another process
    ASSERT_TRUE(first.Acquire(100ms));
    EXPECT_FALSE(second.Acquire(30ms));
    first.Release();
    EXPECT_TRUE(second.Acquire(100ms));
}

TEST(InterprocessLock, OneFilePerNodeInTheRuntimeFolder) {
    testing::TempFolder runtime;
    testing::ScopedEnv env;
    // ScopedEnv points the runtime folder at a temporary one, so the test does not depend on the
    // folder of the user's session.
    env.Set("XDG_RUNTIME_DIR", runtime.File(""));
    std::string error;
    const std::optional<std::string> command = InterprocessLock::LockFileFor("/dev/hidraw2", error);
    ASSERT_TRUE(command) << error;
    EXPECT_TRUE(command->starts_with(runtime.File("tarnix-device-"))) << *command;
    // The path must depend on the node alone: another node gets another file, and asking again for
    // the same node gives the same path, or two processes would lock different files.
    EXPECT_NE(command, InterprocessLock::LockFileFor("/dev/hidraw3", error));
    EXPECT_EQ(command, InterprocessLock::LockFileFor("/dev/hidraw2", error));
}

TEST(InterprocessLock, NoLockFileInARuntimeFolderOthersMayEnter) {
    testing::TempFolder runtime;
    ::chmod(runtime.File("").c_str(), 0777);
    testing::ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.File(""));
    std::string error;
    // Mode 0777 lets other users into the folder, so no path is given and the error says why.
    EXPECT_EQ(InterprocessLock::LockFileFor("/dev/hidraw2", error), std::nullopt);
    EXPECT_NE(error.find("open to other users"), std::string::npos) << error;
}

TEST(InterprocessLock, ALockFileThatCannotBeOpenedSaysWhy) {
    testing::TempFolder folder;
    InterprocessLock lock(folder.File("gone/device.lock"));
    // The folder "gone" does not exist, so the failure comes from opening the file and not from
    // waiting; Problem names both the path and the system's reason.
    EXPECT_FALSE(lock.Acquire(10ms));
    EXPECT_NE(lock.Problem().find(folder.File("gone/device.lock")), std::string::npos)
        << lock.Problem();
    EXPECT_NE(lock.Problem().find("No such file"), std::string::npos) << lock.Problem();

    InterprocessLock held(folder.File("device.lock"));
    InterprocessLock other(folder.File("device.lock"));
    ASSERT_TRUE(held.Acquire(100ms));
    EXPECT_FALSE(other.Acquire(10ms));
    EXPECT_EQ(other.Problem(), "") << "a lock held elsewhere is no problem with the file";
}

}  // namespace
}  // namespace tarnix
