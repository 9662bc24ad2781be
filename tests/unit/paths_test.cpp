#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scoped_env.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

TEST(Paths, XdgFoldersFallBackToHome) {
    ScopedEnv env;
    env.Set("HOME", "/home/u").Set("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(UserDataFolder(), "/home/u/.local/share/Orvane");
    env.Set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(UserDataFolder(), "/data/Orvane");
    env.Set("XDG_DATA_HOME", "");  // empty and relative values are ignored, as XDG says
    EXPECT_EQ(UserDataFolder(), "/home/u/.local/share/Orvane");
    env.Set("HOME", std::nullopt);
    EXPECT_FALSE(XdgDataHome().empty()) << "the password database supplies the home folder";
}

TEST(Paths, ProgramFolderIsBesideTheExecutableWhenSkinsAreThere) {
    TempFolder root;
    std::filesystem::create_directories(root.File("build/bin/Skins"));
    const AppPaths paths = AppPaths::FromExecutable(root.File("build/bin/tarnix"));
    EXPECT_EQ(paths.programFileName, "tarnix");
    EXPECT_EQ(paths.programFolder, root.File("build/bin") + "/");
    EXPECT_EQ(paths.mainLayoutFile, root.File("build/bin/Skins/Main.ini"));
    EXPECT_EQ(paths.skinFolder, root.File("build/bin/Skins/"));
    EXPECT_EQ(paths.defaultColourPrefix, root.File("build/bin/Skins/UserDengColor_"));
    EXPECT_EQ(paths.helpFolder, root.File("build/bin/Help/"));
    EXPECT_EQ(paths.packageFolder, root.File("build/bin/Package"));
}

TEST(Paths, InstalledProgramUsesShareFolderOfItsPrefix) {
    TempFolder root;
    std::filesystem::create_directories(root.File("usr/bin"));
    const AppPaths paths = AppPaths::FromExecutable(root.File("usr/bin/tarnix"));
    EXPECT_EQ(paths.programFolder, root.File("usr/share/tarnix") + "/");
    EXPECT_EQ(paths.compositeLayoutFile, root.File("usr/share/tarnix/Skins/Composite.ini"));
    EXPECT_EQ(paths.agentProgram, root.File("usr/share/tarnix/tarnix-agent"));
}

TEST(Paths, ExecutablePathNamesThisTestProgram) {
    EXPECT_EQ(std::filesystem::path(ExecutablePath()).filename(), "platform_tests");
}

}  // namespace
}  // namespace tarnix
