/*
 * Lays out ordinary folders, files and links the way Linux sysfs shows a USB keyboard: a USB
 * device, its interfaces, their HID devices and hidraw entries, and links to these under
 * class/hidraw. Prepare comes first, as it makes the root, the marker and the class folder that
 * Add links into. Add and Remove can then alternate as the keyboard comes and goes, and RemoveAll
 * deletes the whole tree.
 */
#include "sysfs_tree.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "firmware/hid_interfaces.h"

namespace tarnix_sim {

namespace fs = std::filesystem;

namespace {

// Marks a sys folder as made by the simulator, so a later run may clear what a crash left.
constexpr const char* kMarker = ".tarnix-sim";
constexpr unsigned kHidrawMajor = 241;

// A failed open leaves the stream in a failed state, so the single test at the end covers opening
// as well as writing.
bool WriteFile(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool WriteText(const fs::path& path, const std::string& text) {
    return WriteFile(path, text.data(), text.size());
}

// Fills four digits from the right and keeps leading zeros: 0x1A2 yields 2, a, 1, 0 in turn and so
// "01a2".
std::string Hex4(std::uint16_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value = static_cast<std::uint16_t>(value >> 4)) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    }
    return text;
}

}  // namespace

SysfsTree::SysfsTree(std::string root, std::uint16_t product_id)
    : root_(std::move(root)), product_id_(product_id) {}

// Must stay below root_/devices, the folder that Remove deletes as a whole.
std::string SysfsTree::UsbDevice() const {
    return root_ + "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
}

bool SysfsTree::Prepare(std::string& why) {
    std::error_code error;
    if (fs::exists(root_, error)) {
        // This check guards the remove_all below, which would otherwise wipe whatever folder
        // happens to have this name.
        if (!fs::exists(fs::path(root_) / kMarker, error)) {
            why = root_ + " exists and was not made by tarnix-sim";
            return false;
        }
        fs::remove_all(root_, error);
        if (error) {
            why = root_ + ": " + error.message();
            return false;
        }
    }
    fs::create_directories(fs::path(root_) / "class/hidraw", error);
    if (error || !WriteText(fs::path(root_) / kMarker, "")) {
        why = root_ + ": cannot be created";
        return false;
    }
    // Set only on success, so RemoveAll leaves alone a folder that was refused above.
    prepared_ = true;
    return true;
}

bool SysfsTree::Add(std::string& why) {
    const fs::path usb = UsbDevice();
    std::error_code error;
    fs::create_directories(usb, error);
    // From here `ok` short-circuits: after the first failure no further file is written, and the
    // cleanup at the end runs.
    bool ok = !error;
    ok = ok && WriteText(usb / "idVendor", Hex4(kVendorId) + "\n");
    ok = ok && WriteText(usb / "idProduct", Hex4(product_id_) + "\n");
    ok = ok && WriteText(usb / "manufacturer", "Orvane\n");
    ok = ok && WriteText(usb / "product", "Tarnix RGB Keyboard\n");
    ok = ok && WriteText(usb / "bcdDevice", "0110\n");

    // The class links are collected and made last, so a program that follows one finds the entry
    // behind it complete.
    std::vector<std::pair<fs::path, fs::path>> links;
    for (HidInterface which : kAllInterfaces) {
        if (!ok) break;
        const unsigned number = InterfaceNumber(which);
        const fs::path interface = usb / ("1-2:1." + std::to_string(number));
        // Remove does not reset the serial, so a keyboard that is plugged in again gets new ones.
        const std::string hid_name = HidDeviceName(product_id_, next_serial_++);
        const fs::path hid = interface / hid_name;
        const fs::path hidraw = hid / "hidraw" / NodeName(which);
        fs::create_directories(hidraw, error);
        ok = !error;
        // Gives the two-digit form only for interface numbers below 10.
        ok = ok && WriteText(interface / "bInterfaceNumber", "0" + std::to_string(number) + "\n");
        ok = ok && WriteText(hid / "uevent", UeventText(which, product_id_));
        ok = ok && WriteText(hid / "modalias", Modalias(product_id_) + "\n");
        const auto descriptor = ReportDescriptor(which);
        ok = ok && WriteFile(hid / "report_descriptor", descriptor.data(), descriptor.size());
        // The same major and minor go into `dev` and `uevent` and must agree; interface number 1
        // gives 241:1.
        const std::string dev = std::to_string(kHidrawMajor) + ":" + std::to_string(number);
        ok = ok && WriteText(hidraw / "dev", dev + "\n");
        ok = ok && WriteText(hidraw / "uevent", "MAJOR=" + std::to_string(kHidrawMajor) +
                                                    "\nMINOR=" + std::to_string(number) +
                                                    "\nDEVNAME=" + NodeName(which) + "\n");
        // The target is resolved from the folder holding the link: three levels up from the hidraw
        // entry is the interface folder, and hid_name leads back down to the HID device.
        if (ok)
            fs::create_directory_symlink(fs::path("../../..") / hid_name, hidraw / "device", error);
        ok = ok && !error;
        // A relative target keeps the link independent of where the root lies. Both folders
        // already exist here, one from Prepare and one from the loop above.
        links.emplace_back(fs::relative(hidraw, fs::path(root_) / "class/hidraw"),
                           fs::path(root_) / "class/hidraw" / NodeName(which));
    }
    for (const auto& [target, link] : links) {
        if (!ok) break;
        fs::create_directory_symlink(target, link, error);
        ok = !error;
    }
    if (!ok) {
        why = root_ + ": cannot create the keyboard's entries";
        // Clears a half-built tree but keeps what Prepare made, so Add can be called again.
        Remove();
        return false;
    }
    return true;
}

// Takes the class links away before the folders they point to, so none is left dangling. Entries
// that do not exist are no error, which lets Add use this after a partial failure.
void SysfsTree::Remove() {
    std::error_code error;
    for (HidInterface which : kAllInterfaces) {
        fs::remove(fs::path(root_) / "class/hidraw" / NodeName(which), error);
    }
    fs::remove_all(root_ + "/devices", error);
}

void SysfsTree::RemoveAll() {
    if (!prepared_) return;
    std::error_code error;
    fs::remove_all(root_, error);
    prepared_ = false;
}

}  // namespace tarnix_sim
