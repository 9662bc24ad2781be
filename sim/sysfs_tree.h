// The sysfs records of the keyboard under DIR/sys, laid out as the kernel lays them out for a
// USB HID device bound to hid-generic:
//
//   sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/                 idVendor, idProduct, ...
//       1-2:1.N/0003:320F:5000.000S/                              uevent, report_descriptor,
//                                                                 modalias
//           hidraw/hidrawN/{uevent,dev,device -> ../../../0003:320F:5000.000S}
//   sys/class/hidraw/hidrawN -> ../../devices/.../hidraw/hidrawN
//
// S is the kernel's running HID device number: every arrival takes new ones.
#pragma once

#include <cstdint>
#include <string>

namespace tarnix_sim {

class SysfsTree {
  public:
    SysfsTree(std::string root, std::uint16_t product_id);

    // Creates sys/class/hidraw; a tree left behind by an earlier run is cleared first. Fails
    // when sys exists and was not made by this program.
    bool Prepare(std::string& why);
    // The keyboard's entries appear: device folders first, then the class links.
    bool Add(std::string& why);
    // They vanish: class links first, then the device folders.
    void Remove();
    // Everything under the root, the root included.
    void RemoveAll();

  private:
    std::string UsbDevice() const;

    std::string root_;
    std::uint16_t product_id_;
    unsigned next_serial_ = 1;
    bool prepared_ = false;
};

}  // namespace tarnix_sim
