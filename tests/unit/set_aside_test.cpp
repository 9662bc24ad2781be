// A file of the program's own that cannot be read is renamed "<name>.corrupt-<time>" and
// reported; the program goes on as if it were missing, and the damaged bytes are never written
// over. Files that merely look odd are read as they are.
#include "platform/set_aside.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "lighting/profile_settings.h"
#include "model/archive_file.h"
#include "model/keyboard_sync.h"
#include "platform/settings_store.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

struct FileUse {
    const char* name;
    const char* file;  // its name in the data folder
    // What the program does with the file; true when that went as it should.
    std::function<bool(const std::string& folder)> use;
};

std::vector<FileUse> Uses() {
    return {
        {"working archive", "$Profile0",
         [](const std::string& folder) {
             ConfigStore store;
             return !ReloadWorkingArchive(store, ProfileSettingsFiles(folder, folder + "none"));
         }},
        {"settings store", "settings.ini",
         [](const std::string& folder) {
             SettingsStore store(folder + "settings.ini");
             return !store.ReadDword("Skin", "Index") && store.WriteDword("Skin", "Index", 5) &&
                    SettingsStore(folder + "settings.ini").ReadDword("Skin", "Index") == 5u;
         }},
        {"profile settings file", "UserDengColor_0.userd",
         [](const std::string& folder) {
             const ProfileSettingsFiles files(folder, folder + "none");
             const KeyColour blue{MakeColour(0, 0, 255), false};
             files.WriteKeyColor(0, 2, 110, blue);
             return files.ReadKeyColor(0, 2, 110) == blue;
         }},
    };
}

// Bytes no archive parses, and more than any settings file may hold.
std::string Damage() {
    std::string bytes(5 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 61)
        bytes[i] = '\n';
    return bytes;
}

TEST(SetAsideTest, ADamagedFileIsKeptAsideReportedAndNeverWrittenOver) {
    const std::string damage = Damage();
    for (const FileUse& use : Uses()) {
        SCOPED_TRACE(use.name);
        TempFolder folder;
        const std::string path = folder.Write(use.file, damage);
        ASSERT_TRUE(use.use(folder.Folder()));
        const std::vector<std::string> kept = TakeSetAsideFiles();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(fs::equivalent(fs::path(kept[0]).parent_path(), folder.Folder()));
        EXPECT_EQ(
            fs::path(kept[0]).filename().string().rfind(std::string(use.file) + ".corrupt-", 0), 0u)
            << kept[0];
        EXPECT_EQ(TempFolder::Read(kept[0]), damage);
        EXPECT_NE(TempFolder::Read(path), damage);
    }
}

TEST(SetAsideTest, FilesThatMerelyLookOddAreReadAsTheyAre) {
    std::unique_ptr<KeyboardConfig> config = FreshConfig();
    TempFolder folder;
    ASSERT_TRUE(WriteArchive(folder.File("$Profile0"), *config));
    // Binary bytes and junk lines in settings files are kept, not taken for damage.
    const std::string odd = std::string("\0\1\2junk\n[Skin]\nIndex=dword:3\n\xff\xfe", 27);
    folder.Write("settings.ini", odd);
    folder.Write("UserDengColor_0.userd", odd);
    for (const FileUse& use : Uses())
        static_cast<void>(use.use(folder.Folder()));
    EXPECT_TRUE(TakeSetAsideFiles().empty());
    EXPECT_NE(TempFolder::Read(folder.File("settings.ini")).find("junk"), std::string::npos);
}

TEST(SetAsideTest, TwoFilesSetAsideAtOnceKeepTheirOwnNames) {
    TempFolder folder;
    const std::string path = folder.Write("settings.ini", "first");
    const std::optional<std::string> first = SetAsideDamagedFile(path);
    folder.Write("settings.ini", "second");
    const std::optional<std::string> second = SetAsideDamagedFile(path);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(TempFolder::Read(*first), "first");
    EXPECT_EQ(TempFolder::Read(*second), "second");
    EXPECT_FALSE(SetAsideDamagedFile(folder.File("missing")));
    EXPECT_EQ(TakeSetAsideFiles(), (std::vector<std::string>{*first, *second}));
}

}  // namespace
}  // namespace tarnix
