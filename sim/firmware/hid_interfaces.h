// How the keyboard presents itself on USB: three HID interfaces of one device, each with its
// report descriptor and the identity the kernel shows for it in sysfs.
//
//   hidraw0  interface 0  boot keyboard (usage page 1, usage 6): the keys themselves
//   hidraw1  interface 1  consumer control (page 0x0C, usage 1): the keyboard's own events,
//                         report 3 with one 16-bit usage
//   hidraw2  interface 2  command interface (page 0xFF1C, usage 0x92): report 4, 63 data bytes
//                         each way
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tarnix_sim {

enum class HidInterface { kBootKeyboard = 0, kEvents = 1, kCommand = 2 };

inline constexpr std::array<HidInterface, 3> kAllInterfaces = {
    HidInterface::kBootKeyboard, HidInterface::kEvents, HidInterface::kCommand};

inline constexpr std::uint16_t kVendorId = 0x320F;
inline constexpr std::uint16_t kBusUsb = 3;
inline constexpr std::uint8_t kEventReportId = 3;

unsigned InterfaceNumber(HidInterface which);
std::string NodeName(HidInterface which);  // "hidraw0" ...
std::span<const std::uint8_t> ReportDescriptor(HidInterface which);

std::string HidName();
std::string HidPhys(HidInterface which);
// The kernel's name for one HID device: bus, vendor, product and a running number.
std::string HidDeviceName(std::uint16_t product_id, unsigned serial);
std::string Modalias(std::uint16_t product_id);
// The HID device's uevent file, exactly as hid-generic leaves it.
std::string UeventText(HidInterface which, std::uint16_t product_id);

}  // namespace tarnix_sim
