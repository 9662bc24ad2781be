// The simulated keyboard's HID identity: report descriptors that a HID parser reads as the
// three interfaces they claim to be, and sysfs texts in the kernel's format.
#include <gtest/gtest.h>

#include <map>

#include "firmware/hid_interfaces.h"

namespace tarnix_sim {
namespace {

// What a HID parser learns from a descriptor, reduced to what a host looks at.
struct Summary {
    unsigned usage_page = 0;  // of the top-level collection
    unsigned usage = 0;
    std::map<unsigned, unsigned> input_bits;  // per report ID (0: no IDs)
    std::map<unsigned, unsigned> output_bits;
    // Copied only at an input item, so an output item that follows leaves the value alone.
    int logical_max = 0;  // of the last main item
    int collections = 0;  // open at the end: must be 0
};

// Replays the descriptor item by item. Page, size, count, ID and maximum live outside the loop
// because HID global items hold until they are set again; an item with no case here is stepped
// over by its size.
Summary Walk(std::span<const std::uint8_t> d) {
    Summary s;
    unsigned page = 0, report_size = 0, report_count = 0, report_id = 0, usage = 0;
    int depth = 0;
    int logical_max = 0;
    for (std::size_t i = 0; i < d.size();) {
        const std::uint8_t prefix = d[i];
        // The low two bits code the data size, and code 3 means four bytes. The item 26 FF 1F has
        // 0x26 & 3 = 2 data bytes, low byte first, which give 0x1FFF.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        EXPECT_LE(i + 1 + size, d.size()) << "item runs past the end";
        unsigned value = 0;
        for (std::size_t b = 0; b < size; ++b)
            value |= unsigned{d[i + 1 + b]} << (8 * b);
        // Logical limits are signed at the width they were sent in: one byte 0xFF becomes 255 -
        // 256 = -1, so a maximum of 255 needs a two-byte item. Four-byte values get their sign
        // from the cast.
        int signed_value = static_cast<int>(value);
        if (size == 1 && (value & 0x80)) signed_value -= 0x100;
        if (size == 2 && (value & 0x8000)) signed_value -= 0x10000;
        // Masking off the size bits leaves tag and type, so the short and long forms of an item
        // share a case: 0x05 and 0x06 both land on 0x04.
        switch (prefix & 0xFC) {
            case 0x04:
                page = value;
                break;
            case 0x08:
                usage = value;
                break;
            case 0x74:
                report_size = value;
                break;
            case 0x94:
                report_count = value;
                break;
            case 0x84:
                report_id = value;
                break;
            case 0x24:
                logical_max = signed_value;
                break;
            case 0xA0:
                // Tests the depth before this collection opens, so nested collections do not
                // overwrite the top-level identity.
                if (depth++ == 0) {
                    s.usage_page = page;
                    s.usage = usage;
                }
                break;
            case 0xC0:
                --depth;
                break;
            case 0x80:
                // Adds up, because one report is usually described by several items: 8 fields of 1
                // bit and 7 of 8 bits give 8 + 56 = 64. Padding counts too, since the item's flags
                // are not looked at.
                s.input_bits[report_id] += report_size * report_count;
                s.logical_max = logical_max;
                break;
            case 0x90:
                // The entry is created on first use, so an interface without output items keeps an
                // empty map.
                s.output_bits[report_id] += report_size * report_count;
                break;
            default:
                break;
        }
        i += 1 + size;
    }
    // Above 0 a collection was left open; below 0 there was one end too many.
    s.collections = depth;
    return s;
}

TEST(SimHidInterfaces, BootKeyboardIsAPlainKeyboard) {
    const Summary s = Walk(ReportDescriptor(HidInterface::kBootKeyboard));
    EXPECT_EQ(s.usage_page, 0x01u);
    EXPECT_EQ(s.usage, 0x06u);
    // Key 0 shows that no report ID was set before the items, and 64 bits are an 8-byte report.
    EXPECT_EQ(s.input_bits, (std::map<unsigned, unsigned>{{0, 64}}));
    EXPECT_EQ(s.output_bits, (std::map<unsigned, unsigned>{{0, 8}}));
    EXPECT_EQ(s.collections, 0);
}

TEST(SimHidInterfaces, EventInterfaceCarriesOneSixteenBitUsageInReport3) {
    const Summary s = Walk(ReportDescriptor(HidInterface::kEvents));
    EXPECT_EQ(s.usage_page, 0x0Cu);
    EXPECT_EQ(s.usage, 0x01u);
    // The ID byte is not counted here: 16 bits of data make a 3-byte report on the node.
    EXPECT_EQ(s.input_bits, (std::map<unsigned, unsigned>{{kEventReportId, 16}}));
    EXPECT_TRUE(s.output_bits.empty());
    EXPECT_EQ(s.logical_max, 0x1FFF);
    EXPECT_EQ(s.collections, 0);
}

TEST(SimHidInterfaces, CommandInterfaceMoves63BytesEachWayInReport4) {
    const Summary s = Walk(ReportDescriptor(HidInterface::kCommand));
    // Pages from 0xFF00 up are vendor-defined, so a host matches this interface by page and usage
    // together.
    EXPECT_EQ(s.usage_page, 0xFF1Cu);
    EXPECT_EQ(s.usage, 0x92u);
    // 63 * 8 = 504 bits of data; with the ID byte in front the report fills 64 bytes.
    EXPECT_EQ(s.input_bits, (std::map<unsigned, unsigned>{{4, 63 * 8}}));
    EXPECT_EQ(s.output_bits, (std::map<unsigned, unsigned>{{4, 63 * 8}}));
    EXPECT_EQ(s.collections, 0);
}

TEST(SimHidInterfaces, UeventInTheKernelsFormat) {
    EXPECT_EQ(UeventText(HidInterface::kCommand, 0x5000),
              "DRIVER=hid-generic\n"
              "HID_ID=0003:0000320F:00005000\n"
              "HID_NAME=" +
                  HidName() +
                  "\n"
                  "HID_PHYS=usb-0000:00:14.0-2/input2\n"
                  "HID_UNIQ=\n"
                  "MODALIAS=hid:b0003g0001v0000320Fp00005000\n");
    // Product 0 must still be padded to eight digits. Searching with the newline included pins the
    // end of each value, so an extra digit would fail.
    const std::string compact = UeventText(HidInterface::kEvents, 0);
    EXPECT_NE(compact.find("HID_ID=0003:0000320F:00000000\n"), std::string::npos);
    EXPECT_NE(compact.find("HID_PHYS=usb-0000:00:14.0-2/input1\n"), std::string::npos);
    EXPECT_NE(compact.find("MODALIAS=hid:b0003g0001v0000320Fp00000000\n"), std::string::npos);
}

TEST(SimHidInterfaces, NodeAndDeviceNames) {
    EXPECT_EQ(NodeName(HidInterface::kBootKeyboard), "hidraw0");
    EXPECT_EQ(NodeName(HidInterface::kEvents), "hidraw1");
    EXPECT_EQ(NodeName(HidInterface::kCommand), "hidraw2");
    EXPECT_EQ(HidDeviceName(0x5000, 1), "0003:320F:5000.0001");
    // The instance number is printed in hexadecimal with four digits, so 0x2A ends in 002A and not
    // 0042.
    EXPECT_EQ(HidDeviceName(0, 0x2A), "0003:320F:0000.002A");
}

}  // namespace
}  // namespace tarnix_sim
