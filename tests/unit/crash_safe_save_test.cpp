// Every file the program saves survives a crash in the middle of the save: a child process
// saves the file over and over, alternating two versions, and is killed at a random moment;
// the file must then be the one version or the other, whole, every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>

#include "lighting/profile_settings.h"
#include "model/archive_file.h"
#include "platform/settings_store.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::TempFolder;

constexpr int kRuns = 200;

// Saves version 0 or 1 of a file kind at `path`; false when the save failed.
using Save = std::function<bool(const std::string& path, int version)>;

struct FileKind {
    const char* name;
    const char* file;  // its name in the folder it is saved in
    Save save;
};

bool SaveArchive(const std::string& path, int version) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    config->Table()[30] = {AssignKey, 0, static_cast<std::uint16_t>(48 + version), 0, 0};
    return WriteArchive(path, *config);
}

// One value per save: each save is one write of the whole file.
bool SaveSettings(const std::string& path, int version) {
    SettingsStore store(path);
    return store.WriteString("Profiles", "Flip", version == 0 ? std::string(300, 'a') : "1");
}

bool SaveProfileSettings(const std::string& path, int version) {
    // The profile file of profile 0 in the folder of `path`.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const ProfileSettingsFiles files(folder, folder + "none");
    files.WriteKeyColor(0, 2, 110, {MakeColour(0, 0, version == 0 ? 255 : 128), false});
    return true;
}

std::vector<FileKind> Kinds() {
    return {{"working archive", "$Profile0", SaveArchive},
            {"archive file (.fwc)", "Profile.fwc", SaveArchive},
            {"settings store", "settings.ini", SaveSettings},
            {"profile settings file", "UserDengColor_0.userd", SaveProfileSettings}};
}

std::string PathOf(const TempFolder& folder, const FileKind& kind) {
    return folder.File(kind.file);
}

// The bytes of each version, saved in a folder of their own.
std::array<std::string, 2> Versions(const FileKind& kind) {
    std::array<std::string, 2> bytes;
    for (int version = 0; version < 2; ++version) {
        TempFolder folder;
        const std::string path = PathOf(folder, kind);
        EXPECT_TRUE(kind.save(path, 0) && kind.save(path, version));
        bytes[static_cast<std::size_t>(version)] = TempFolder::Read(path);
    }
    return bytes;
}

TEST(CrashSafeSaveTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    std::mt19937 random(20261215);
    for (const FileKind& kind : Kinds()) {
        const std::array<std::string, 2> versions = Versions(kind);
        ASSERT_NE(versions[0], versions[1]) << kind.name;
        TempFolder folder;
        const std::string path = PathOf(folder, kind);
        ASSERT_TRUE(kind.save(path, 0));
        int torn = 0;
        for (int run = 0; run < kRuns; ++run) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int version = 1;; version ^= 1)
                    static_cast<void>(kind.save(path, version));
            }
            ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, nullptr, 0), child);
            const std::string bytes = TempFolder::Read(path);
            if (bytes != versions[0] && bytes != versions[1]) ++torn;
        }
        EXPECT_EQ(torn, 0) << kind.name << ": files neither old nor new after " << kRuns
                           << " kills";
    }
}

}  // namespace
}  // namespace tarnix
