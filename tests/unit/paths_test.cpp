/*
 * Checks how the program finds its data folder, its installed files and its runtime folder. The
 * answers depend on the environment and on what exists on disk, so the tests set variables through
 * ScopedEnv and build real folders in a TempFolder. CheckPrivateFolder is tested case by case
 * first; RuntimeFolder is then shown to give no folder, with the reason, when the one named by the
 * environment is open to others.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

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
    // The account's home differs between machines, so only a non-empty answer can be expected.
    EXPECT_FALSE(XdgDataHome().empty()) << "the password database supplies the home folder";
}

TEST(Paths, ProgramFolderIsBesideTheExecutableWhenSkinsAreThere) {
    TempFolder root;
    // The Skins folder is what decides; the executable itself is never created. Some of the
    // resulting paths end in a slash and packageFolder does not, so code that appends names must
    // keep to that.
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
    // With no Skins folder beside the program, usr/bin/tarnix leads to usr/share/tarnix. That
    // folder is not created either, so the path is derived without being looked up.
    std::filesystem::create_directories(root.File("usr/bin"));
    const AppPaths paths = AppPaths::FromExecutable(root.File("usr/bin/tarnix"));
    EXPECT_EQ(paths.programFolder, root.File("usr/share/tarnix") + "/");
    EXPECT_EQ(paths.compositeLayoutFile, root.File("usr/share/tarnix/Skins/Composite.ini"));
    EXPECT_EQ(paths.agentProgram, root.File("usr/share/tarnix/tarnix-agent"));
}

TEST(Paths, ExecutablePathNamesThisTestProgram) {
    // This ties the test to the name of its binary: renaming the test program breaks it.
    EXPECT_EQ(std::filesystem::path(ExecutablePath()).filename(), "platform_tests");
}

TEST(RuntimeFolder, OnlyAPrivateFolderOfThisUserIsUsed) {
    TempFolder root;
    const std::string good = root.File("good");
    ::mkdir(good.c_str(), 0700);
    struct Case {
        const char* what;
        std::string folder;
        bool create;
        const char* problem;  // nullptr: usable
    };
    // The rows only name paths; the folders are made below, before the loop runs. The open ones
    // get their mode from chmod, because the umask can strip bits from a mode given to mkdir.
    const Case cases[] = {
        {"missing: made with mode 0700", root.File("made"), true, nullptr},
        {"already there and private", good, true, nullptr},
        {"missing and not to be made", root.File("absent"), false, "cannot use the folder"},
        {"open to everyone", root.File("open"), true, "open to other users (mode 0755"},
        {"open to the group", root.File("group"), true, "open to other users (mode 0710"},
        {"a symbolic link to a private folder", root.File("link"), true, "symbolic link"},
        {"a file", root.File("file"), true, "is not a folder"},
        {"another user's", root.File("foreign"), true, "belongs to another user"},
    };
    ::mkdir(root.File("open").c_str(), 0700);
    ::chmod(root.File("open").c_str(), 0755);
    ::mkdir(root.File("group").c_str(), 0700);
    ::chmod(root.File("group").c_str(), 0710);
    ::symlink(good.c_str(), root.File("link").c_str());
    root.Write("file", "");
    ::mkdir(root.File("foreign").c_str(), 0700);
    // Giving a folder away needs privileges that an ordinary user lacks, so without them that one
    // case is skipped. The -1 leaves the group as it is.
    const bool canMakeForeign = ::chown(root.File("foreign").c_str(), ::getuid() + 1, -1) == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string_view(c.what) == "another user's" && !canMakeForeign) continue;
        std::string error;
        EXPECT_EQ(CheckPrivateFolder(c.folder, c.create, error), c.problem == nullptr);
        if (c.problem == nullptr) {
            struct stat st {};
            // lstat does not follow links, so this describes the folder itself. The mask on the
            // next check also covers the setuid, setgid and sticky bits.
            ASSERT_EQ(::lstat(c.folder.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            EXPECT_NE(error.find(c.folder), std::string::npos) << error;
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        }
    }
}

TEST(RuntimeFolder, IsTheXdgRuntimeFolderWhenSetElseAPrivateOneUnderTmp) {
    TempFolder runtime;
    ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.File(""));
    std::string error;
    EXPECT_EQ(RuntimeFolder(error), runtime.Folder().substr(0, runtime.Folder().size() - 1))
        << error;

    ::chmod(runtime.File("").c_str(), 0755);
    // A runtime folder that is set but refused gives no result at all; the one under /tmp is used
    // only when the variable is unset.
    EXPECT_EQ(RuntimeFolder(error), std::nullopt) << "an open runtime folder is refused too";
    EXPECT_NE(error.find("open to other users"), std::string::npos) << error;

    env.Set("XDG_RUNTIME_DIR", std::nullopt);
    // This is a real path outside the temporary folder and may remain from an earlier run. The
    // user id in it keeps users apart.
    const std::string fallback = "/tmp/tarnix-" + std::to_string(::getuid());
    EXPECT_EQ(RuntimeFolder(error), fallback) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

}  // namespace
}  // namespace tarnix
