// The per-user settings store: named keys (such as "Software\Orvane") holding typed values,
// DWORD or string, kept in one INI file. Every write reaches the disk atomically. When the file
// cannot be written, the value still lasts for the rest of the run; a file that exists but
// cannot be read whole is never overwritten.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ini_document.h"

namespace tarnix {

// The application's own key, which holds the language choice.
inline constexpr std::string_view kAppSettingsKey = "Software\\Orvane";
// The application's profile store, section "PROFILES".
inline constexpr std::string_view kProfileStoreKey = "Software\\Tarnix_Halvik\\Orvane\\PROFILES";

using SettingValue = std::variant<std::uint32_t, std::string>;

class SettingsStore {
  public:
    // The store in `filePath`; nothing is created until the first write.
    explicit SettingsStore(std::string filePath);

    // $XDG_CONFIG_HOME/Orvane/settings.ini
    static std::string DefaultPath();

    // Nothing when the value is absent or its stored form is not understood.
    std::optional<SettingValue> Read(std::string_view key, std::string_view name) const;
    // Nothing when absent or of the other type.
    std::optional<std::uint32_t> ReadDword(std::string_view key, std::string_view name) const;
    std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;

    // True when the value reached the disk; it is kept for this run either way.
    bool WriteDword(std::string_view key, std::string_view name, std::uint32_t value);
    bool WriteString(std::string_view key, std::string_view name, std::string_view value);

    const std::string& Path() const { return path_; }

  private:
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const FileStamp& other) const;
    };

    static FileStamp StampOf(const std::string& path);
    void RefreshLocked() const;
    bool WriteLocked(std::string_view key, std::string_view name, const std::string& stored);

    std::string path_;
    mutable std::mutex mutex_;
    mutable IniDocument document_;
    mutable FileStamp loaded_;
    mutable bool readable_ = true;  // false: the file exists but could not be read whole
    bool unsaved_ = false;          // a write did not reach the disk; memory is ahead of it
};

}  // namespace tarnix
