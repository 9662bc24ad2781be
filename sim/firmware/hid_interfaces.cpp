#include "hid_interfaces.h"

#include <cstddef>

namespace tarnix_sim {

namespace {

// Boot keyboard: modifier byte, reserved byte, five LED outputs, six key array slots.
constexpr std::uint8_t kBootKeyboardDescriptor[] = {
    0x05, 0x01,  // Usage Page (Generic Desktop)
    0x09, 0x06,  // Usage (Keyboard)
    0xA1, 0x01,  // Collection (Application)
    0x05, 0x07,  //   Usage Page (Keyboard/Keypad)
    0x19, 0xE0,  //   Usage Minimum (Left Control)
    0x29, 0xE7,  //   Usage Maximum (Right GUI)
    0x15, 0x00,  //   Logical Minimum (0)
    0x25, 0x01,  //   Logical Maximum (1)
    0x75, 0x01,  //   Report Size (1)
    0x95, 0x08,  //   Report Count (8)
    0x81, 0x02,  //   Input (Data, Variable, Absolute)
    0x95, 0x01,  //   Report Count (1)
    0x75, 0x08,  //   Report Size (8)
    0x81, 0x01,  //   Input (Constant)
    0x95, 0x05,  //   Report Count (5)
    0x75, 0x01,  //   Report Size (1)
    0x05, 0x08,  //   Usage Page (LEDs)
    0x19, 0x01,  //   Usage Minimum (Num Lock)
    0x29, 0x05,  //   Usage Maximum (Kana)
    0x91, 0x02,  //   Output (Data, Variable, Absolute)
    0x95, 0x01,  //   Report Count (1)
    0x75, 0x03,  //   Report Size (3)
    0x91, 0x01,  //   Output (Constant)
    0x95, 0x06,  //   Report Count (6)
    0x75, 0x08,  //   Report Size (8)
    0x15, 0x00,  //   Logical Minimum (0)
    0x25, 0x65,  //   Logical Maximum (101)
    0x05, 0x07,  //   Usage Page (Keyboard/Keypad)
    0x19, 0x00,  //   Usage Minimum (0)
    0x29, 0x65,  //   Usage Maximum (101)
    0x81, 0x00,  //   Input (Data, Array, Absolute)
    0xC0,        // End Collection
};

// Consumer control: report 3, one array element holding a 16-bit usage (0 = nothing pressed).
constexpr std::uint8_t kEventDescriptor[] = {
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x03,        //   Report ID (3)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x1F,  //   Logical Maximum (0x1FFF)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0xFF, 0x1F,  //   Usage Maximum (0x1FFF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute)
    0xC0,              // End Collection
};

// Command interface: report 4 with 63 data bytes in each direction.
constexpr std::uint8_t kCommandDescriptor[] = {
    0x06, 0x1C, 0xFF,  // Usage Page (Vendor 0xFF1C)
    0x09, 0x92,        // Usage (0x92)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x04,        //   Report ID (4)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x09, 0x02,        //   Usage (2)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// Upper-case hexadecimal with leading zeros, as the kernel prints ids.
std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    }
    return text;
}

}  // namespace

unsigned InterfaceNumber(HidInterface which) {
    return static_cast<unsigned>(which);
}

std::string NodeName(HidInterface which) {
    return "hidraw" + std::to_string(InterfaceNumber(which));
}

std::span<const std::uint8_t> ReportDescriptor(HidInterface which) {
    switch (which) {
        case HidInterface::kBootKeyboard:
            return kBootKeyboardDescriptor;
        case HidInterface::kEvents:
            return kEventDescriptor;
        case HidInterface::kCommand:
            return kCommandDescriptor;
    }
    return {};
}

std::string HidName() {
    return "Orvane Tarnix RGB Keyboard";
}

std::string HidPhys(HidInterface which) {
    return "usb-0000:00:14.0-2/input" + std::to_string(InterfaceNumber(which));
}

std::string HidDeviceName(std::uint16_t product_id, unsigned serial) {
    return Hex(kBusUsb, 4) + ":" + Hex(kVendorId, 4) + ":" + Hex(product_id, 4) + "." +
           Hex(serial & 0xFFFF, 4);
}

std::string Modalias(std::uint16_t product_id) {
    return "hid:b" + Hex(kBusUsb, 4) + "g0001v" + Hex(kVendorId, 8) + "p" + Hex(product_id, 8);
}

std::string UeventText(HidInterface which, std::uint16_t product_id) {
    std::string text = "DRIVER=hid-generic\n";
    text += "HID_ID=" + Hex(kBusUsb, 4) + ":" + Hex(kVendorId, 8) + ":" + Hex(product_id, 8) + "\n";
    text += "HID_NAME=" + HidName() + "\n";
    text += "HID_PHYS=" + HidPhys(which) + "\n";
    text += "HID_UNIQ=\n";
    text += "MODALIAS=" + Modalias(product_id) + "\n";
    return text;
}

}  // namespace tarnix_sim
