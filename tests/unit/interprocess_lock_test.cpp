#include "platform/interprocess_lock.h"

#include <gtest/gtest.h>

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
    testing::ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", "/run/user/1000");
    const std::string command = InterprocessLock::LockFileFor("/dev/hidraw2");
    EXPECT_TRUE(command.starts_with("/run/user/1000/tarnix-device-")) << command;
    EXPECT_NE(command, InterprocessLock::LockFileFor("/dev/hidraw3"));
    EXPECT_EQ(command, InterprocessLock::LockFileFor("/dev/hidraw2"));
}

}  // namespace
}  // namespace tarnix
