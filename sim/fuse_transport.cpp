#include "fuse_transport.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace tarnix_sim {

namespace fs = std::filesystem;

namespace {

// Makes DIR/dev ready to be mounted on: present, a folder, empty. A mount that a killed
// simulator left behind ("transport endpoint is not connected") is taken down first.
bool PrepareMountpoint(const std::string& path, bool& created, std::string& why) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 && errno == ENOTCONN) {
        if (umount2(path.c_str(), MNT_DETACH) != 0) {
            why = path + " holds a stale FUSE mount; remove it with: fusermount3 -u " + path;
            return false;
        }
    }
    std::error_code error;
    if (!fs::exists(path, error)) {
        if (!fs::create_directory(path, error)) {
            why = path + ": " + error.message();
            return false;
        }
        created = true;
        return true;
    }
    if (!fs::is_directory(path, error) || !fs::is_empty(path, error)) {
        why = path + " must be an empty folder";
        return false;
    }
    return true;
}

}  // namespace

FuseTransport::FuseTransport(const std::string& dir, std::mutex& lock, TransportListener& listener,
                             std::uint16_t product_id)
    : dev_dir_(dir + "/dev"),
      nodes_(lock, listener, product_id),
      sysfs_(dir + "/sys", product_id) {}

bool FuseTransport::Start(std::string& why) {
    started_ = true;
    return PrepareMountpoint(dev_dir_, created_dev_dir_, why) && sysfs_.Prepare(why) &&
           nodes_.Mount(dev_dir_, why);
}

void FuseTransport::Shutdown() {
    if (!started_) return;
    started_ = false;
    nodes_.Shutdown();
    sysfs_.RemoveAll();
    std::error_code error;
    if (created_dev_dir_) fs::remove(dev_dir_, error);
}

bool FuseTransport::SetPresent(bool present, std::string& why) {
    if (!present) {
        nodes_.SetPresent(false);
        sysfs_.Remove();
        return true;
    }
    // The nodes exist before the sysfs entries that lead a program to them.
    nodes_.SetPresent(true);
    if (sysfs_.Add(why)) return true;
    nodes_.SetPresent(false);
    return false;
}

void FuseTransport::DeliverInput(HidInterface which, std::span<const std::uint8_t> report) {
    nodes_.DeliverInput(which, report);
}

}  // namespace tarnix_sim
