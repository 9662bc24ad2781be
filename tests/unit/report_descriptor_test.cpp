#include "device/report_descriptor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "device/udev_interface.h"

namespace tarnix {
namespace {

using Bytes = std::vector<std::uint8_t>;

ReportDescriptor MustParse(const Bytes& bytes) {
    DescriptorError error;
    const auto descriptor = ParseReportDescriptor(bytes, &error);
    EXPECT_TRUE(descriptor.has_value()) << error.message;
    return descriptor.value_or(ReportDescriptor{});
}

template <typename Info>
std::string CaseName(const Info& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// --- Real-world descriptor shapes ---

// Boot keyboard: eight modifier bits, a reserved byte, six key slots, five LEDs.
const Bytes kBootKeyboard = {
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
    0x81, 0x02,  //   Input (Data, Variable, Absolute)       modifier bits, bits 0-7
    0x95, 0x01,  //   Report Count (1)
    0x75, 0x08,  //   Report Size (8)
    0x81, 0x01,  //   Input (Constant)                       reserved byte, bits 8-15
    0x95, 0x05,  //   Report Count (5)
    0x75, 0x01,  //   Report Size (1)
    0x05, 0x08,  //   Usage Page (LEDs)
    0x19, 0x01,  //   Usage Minimum (Num Lock)
    0x29, 0x05,  //   Usage Maximum (Kana)
    0x91, 0x02,  //   Output (Data, Variable, Absolute)      LEDs, bits 0-4
    0x95, 0x01,  //   Report Count (1)
    0x75, 0x03,  //   Report Size (3)
    0x91, 0x01,  //   Output (Constant)                      padding, bits 5-7
    0x95, 0x06,  //   Report Count (6)
    0x75, 0x08,  //   Report Size (8)
    0x15, 0x00,  //   Logical Minimum (0)
    0x25, 0x65,  //   Logical Maximum (101)
    0x05, 0x07,  //   Usage Page (Keyboard/Keypad)
    0x19, 0x00,  //   Usage Minimum (0)
    0x29, 0x65,  //   Usage Maximum (Application)
    0x81, 0x00,  //   Input (Data, Array)                    key slots, bits 16-63
    0xC0,        // End Collection
};

// Consumer control with report ID 3: two 16-bit slots holding consumer usages directly.
// Logical Maximum 0xFFFF is written in two bytes, so it reads -1 as signed.
const Bytes kConsumerControl = {
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x03,        //   Report ID (3)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0xFF,  //   Logical Maximum (65535)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0xFF, 0xFF,  //   Usage Maximum (0xFFFF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x02,        //   Report Count (2)
    0x81, 0x00,        //   Input (Data, Array)
    0xC0,              // End Collection
};

// Vendor-defined command interface: 63 data bytes each way behind report ID 4.
const Bytes kVendorCommand = {
    0x06, 0x1C, 0xFF,  // Usage Page (0xFF1C, vendor-defined)
    0x09, 0x92,        // Usage (0x92)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x04,        //   Report ID (4)
    0x09, 0x01,        //   Usage (0x01)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x09, 0x02,        //   Usage (0x02)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// Mouse: three buttons, five bits of padding, then signed X, Y and wheel bytes.
const Bytes kMouse = {
    0x05, 0x01,  // Usage Page (Generic Desktop)
    0x09, 0x02,  // Usage (Mouse)
    0xA1, 0x01,  // Collection (Application)
    0x09, 0x01,  //   Usage (Pointer)
    0xA1, 0x00,  //   Collection (Physical)
    0x05, 0x09,  //     Usage Page (Button)
    0x19, 0x01,  //     Usage Minimum (1)
    0x29, 0x03,  //     Usage Maximum (3)
    0x15, 0x00,  //     Logical Minimum (0)
    0x25, 0x01,  //     Logical Maximum (1)
    0x95, 0x03,  //     Report Count (3)
    0x75, 0x01,  //     Report Size (1)
    0x81, 0x02,  //     Input (Data, Variable, Absolute)     buttons, bits 0-2
    0x95, 0x01,  //     Report Count (1)
    0x75, 0x05,  //     Report Size (5)
    0x81, 0x01,  //     Input (Constant)                     padding, bits 3-7
    0x05, 0x01,  //     Usage Page (Generic Desktop)
    0x09, 0x30,  //     Usage (X)
    0x09, 0x31,  //     Usage (Y)
    0x09, 0x38,  //     Usage (Wheel)
    0x15, 0x81,  //     Logical Minimum (-127)
    0x25, 0x7F,  //     Logical Maximum (127)
    0x75, 0x08,  //     Report Size (8)
    0x95, 0x03,  //     Report Count (3)
    0x81, 0x06,  //     Input (Data, Variable, Relative)     X, Y, wheel: bits 8-31
    0xC0,        //   End Collection
    0xC0,        // End Collection
};

// A keyboard's second interface: system control (report ID 2) and consumer control (report
// ID 3) as two top-level collections. The system control slot counts from Logical Minimum 1.
const Bytes kSystemAndConsumer = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x80,        // Usage (System Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x02,        //   Report ID (2)
    0x19, 0x81,        //   Usage Minimum (System Power Down)
    0x29, 0x83,        //   Usage Maximum (System Wake Up)
    0x15, 0x01,        //   Logical Minimum (1)
    0x25, 0x03,        //   Logical Maximum (3)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array)                  value 1..3 = usage 0x81..0x83
    0xC0,              // End Collection
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x03,        //   Report ID (3)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0x3C, 0x02,  //   Logical Maximum (572)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0x3C, 0x02,  //   Usage Maximum (AC Format)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array)
    0xC0,              // End Collection
};

// Joystick with two 12-bit axes that straddle byte boundaries and a physical range.
const Bytes kTwelveBitAxes = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x04,        // Usage (Joystick)
    0xA1, 0x01,        // Collection (Application)
    0x09, 0x30,        //   Usage (X)
    0x09, 0x31,        //   Usage (Y)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x0F,  //   Logical Maximum (4095)
    0x36, 0x00, 0xF8,  //   Physical Minimum (-2048)
    0x46, 0xFF, 0x07,  //   Physical Maximum (2047)
    0x75, 0x0C,        //   Report Size (12)
    0x95, 0x02,        //   Report Count (2)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)     X bits 0-11, Y bits 12-23
    0xC0,              // End Collection
};

// Five button controls named by three usages: the last usage names the fourth and fifth too.
const Bytes kSharedLastUsage = {
    0x05, 0x09,  // Usage Page (Button)
    0x09, 0x01,  // Usage (Button 1)
    0xA1, 0x01,  // Collection (Application)
    0x09, 0x01,  //   Usage (Button 1)
    0x09, 0x02,  //   Usage (Button 2)
    0x09, 0x03,  //   Usage (Button 3)
    0x75, 0x01,  //   Report Size (1)
    0x95, 0x05,  //   Report Count (5)
    0x81, 0x02,  //   Input (Data, Variable, Absolute)     bits 0-4
    0x95, 0x03,  //   Report Count (3)
    0x81, 0x01,  //   Input (Constant)                     padding, bits 5-7
    0xC0,        // End Collection
};

struct ShapeCase {
    const char* name;
    const Bytes* bytes;
    std::uint16_t usagePage, usage;
    bool usesReportIds;
    std::uint16_t inputLength, outputLength, featureLength;
    std::uint16_t inputButtons, inputValues, outputButtons, outputValues;
};

class DescriptorShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(DescriptorShape, GivesTheCapabilitiesOfTheInterface) {
    const ShapeCase& c = GetParam();
    const ReportDescriptor descriptor = MustParse(*c.bytes);
    EXPECT_EQ(descriptor.usesReportIds, c.usesReportIds);
    const HidCapabilities caps = CapabilitiesOf(descriptor);
    EXPECT_EQ(caps.usagePage, c.usagePage);
    EXPECT_EQ(caps.usage, c.usage);
    EXPECT_EQ(caps.inputReportLength, c.inputLength);
    EXPECT_EQ(caps.outputReportLength, c.outputLength);
    EXPECT_EQ(caps.featureReportLength, c.featureLength);
    EXPECT_EQ(caps.inputButtonCaps, c.inputButtons);
    EXPECT_EQ(caps.inputValueCaps, c.inputValues);
    EXPECT_EQ(caps.outputButtonCaps, c.outputButtons);
    EXPECT_EQ(caps.outputValueCaps, c.outputValues);
    EXPECT_EQ(caps.featureButtonCaps + caps.featureValueCaps, 0);
}

// Lengths count the report ID byte even without report IDs: the boot keyboard's 8 input bytes
// make 9, its 5 LED bits and 3 padding bits 2.
const ShapeCase kShapeCases[] = {
    {"boot keyboard", &kBootKeyboard, 0x01, 0x06, false, 9, 2, 0, 2, 0, 1, 0},
    {"consumer control", &kConsumerControl, 0x0C, 0x01, true, 5, 0, 0, 1, 0, 0, 0},
    {"vendor command", &kVendorCommand, 0xFF1C, 0x92, true, 64, 64, 0, 0, 1, 0, 1},
    {"mouse", &kMouse, 0x01, 0x02, false, 5, 0, 0, 1, 1, 0, 0},
    // Lengths are the longest report of the kind: ID 3's two bytes against ID 2's one.
    {"system and consumer", &kSystemAndConsumer, 0x01, 0x80, true, 3, 0, 0, 2, 0, 0, 0},
    {"12-bit axes", &kTwelveBitAxes, 0x01, 0x04, false, 4, 0, 0, 0, 1, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(RealWorld, DescriptorShape, ::testing::ValuesIn(kShapeCases),
                         CaseName<::testing::TestParamInfo<ShapeCase>>);

TEST(ReportDescriptorFields, BootKeyboardFieldsCarryTheirStateAndOffsets) {
    const ReportDescriptor d = MustParse(kBootKeyboard);
    ASSERT_EQ(d.fields.size(), 5u);

    const ReportField& modifiers = d.fields[0];
    EXPECT_EQ(modifiers.kind, ReportKind::Input);
    EXPECT_EQ(modifiers.bitOffset, 0u);
    EXPECT_FALSE(modifiers.isArray);
    EXPECT_EQ(modifiers.usagePage, 0x07);
    EXPECT_TRUE(modifiers.hasUsageRange);
    EXPECT_EQ(modifiers.usageMinimum, 0xE0);
    EXPECT_EQ(modifiers.usageMaximum, 0xE7);

    const ReportField& reserved = d.fields[1];
    EXPECT_TRUE(reserved.isConstant);
    EXPECT_EQ(reserved.bitOffset, 8u);
    EXPECT_FALSE(reserved.hasUsageRange);  // the range was cleared by the previous main item

    // Output offsets run on their own.
    EXPECT_EQ(d.fields[2].kind, ReportKind::Output);
    EXPECT_EQ(d.fields[2].bitOffset, 0u);
    EXPECT_EQ(d.fields[2].usagePage, 0x08);
    EXPECT_EQ(d.fields[3].bitOffset, 5u);

    const ReportField& keys = d.fields[4];
    EXPECT_EQ(keys.bitOffset, 16u);
    EXPECT_TRUE(keys.isArray);
    EXPECT_EQ(keys.reportSize, 8u);
    EXPECT_EQ(keys.reportCount, 6u);
    EXPECT_EQ(keys.logicalMaximum, 101);
}

// --- Item data: sign handling, extended usages, global and local state ---

// A descriptor around one variable input field, preceded by `items`.
Bytes WithField(const Bytes& items) {
    Bytes bytes = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01};
    bytes.insert(bytes.end(), items.begin(), items.end());
    const Bytes tail = {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

struct RangeCase {
    const char* name;
    Bytes items;
    std::int32_t logicalMinimum, logicalMaximum, physicalMinimum, physicalMaximum;
};

class DescriptorRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(DescriptorRanges, ReadsMinimaSignedAndMaximaAsMeant) {
    const RangeCase& c = GetParam();
    const ReportDescriptor d = MustParse(WithField(c.items));
    ASSERT_EQ(d.fields.size(), 1u);
    EXPECT_EQ(d.fields[0].logicalMinimum, c.logicalMinimum);
    EXPECT_EQ(d.fields[0].logicalMaximum, c.logicalMaximum);
    EXPECT_EQ(d.fields[0].physicalMinimum, c.physicalMinimum);
    EXPECT_EQ(d.fields[0].physicalMaximum, c.physicalMaximum);
}

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

const RangeCase kRangeCases[] = {
    {"signed byte", {0x15, 0x81, 0x25, 0x7F}, -127, 127, 0, 0},
    {"0xFF byte maximum is 255", {0x15, 0x00, 0x25, 0xFF}, 0, 255, 0, 0},
    {"two-byte 255", {0x15, 0x00, 0x26, 0xFF, 0x00}, 0, 255, 0, 0},
    {"maximum before minimum", {0x25, 0xFF, 0x15, 0x00}, 0, 255, 0, 0},
    {"negative minimum keeps maximum signed", {0x15, 0xFF, 0x25, 0xFF}, -1, -1, 0, 0},
    {"16-bit signed", {0x16, 0x00, 0x80, 0x26, 0xFF, 0x7F}, -32768, 32767, 0, 0},
    {"four-byte 0xFFFFFFFF is capped",
     {0x15, 0x00, 0x27, 0xFF, 0xFF, 0xFF, 0xFF},
     0,
     kInt32Max,
     0,
     0},
    {"full 32-bit range",
     {0x17, 0x00, 0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF, 0x7F},
     kInt32Min,
     kInt32Max,
     0,
     0},
    {"zero-byte data is 0", {0x15, 0x05, 0x14, 0x25, 0x0A}, 0, 10, 0, 0},
    {"physical range", {0x35, 0x00, 0x46, 0x68, 0x01, 0x15, 0x00, 0x25, 0x7F}, 0, 127, 0, 360},
    {"physical 0xFF byte maximum", {0x35, 0x00, 0x45, 0xFF}, 0, 0, 0, 255},
};
INSTANTIATE_TEST_SUITE_P(ItemData, DescriptorRanges, ::testing::ValuesIn(kRangeCases),
                         CaseName<::testing::TestParamInfo<RangeCase>>);

TEST(ReportDescriptorItems, ExtendedUsagesCarryTheirOwnPage) {
    const ReportDescriptor d = MustParse({
        0x05, 0x01,                    // Usage Page (Generic Desktop)
        0x0B, 0x01, 0x00, 0x0C, 0x00,  // Usage (Consumer: Consumer Control), extended
        0xA1, 0x01,                    // Collection (Application)
        0x1B, 0xE9, 0x00, 0x0C, 0x00,  //   Usage Minimum (Consumer: Volume Increment)
        0x2B, 0xEA, 0x00, 0x0C, 0x00,  //   Usage Maximum (Consumer: Volume Decrement)
        0x75, 0x01, 0x95, 0x02,        //   Report Size (1), Report Count (2)
        0x81, 0x02,                    //   Input (Data, Variable, Absolute)
        0x09, 0x30,                    //   Usage (X): the global page again
        0x75, 0x08, 0x95, 0x01,        //   Report Size (8), Report Count (1)
        0x81, 0x02,                    //   Input (Data, Variable, Absolute)
        0xC0,                          // End Collection
    });
    EXPECT_EQ(d.usagePage, 0x0C);
    EXPECT_EQ(d.usage, 0x01);
    ASSERT_EQ(d.fields.size(), 2u);
    EXPECT_EQ(d.fields[0].usagePage, 0x0C);
    EXPECT_EQ(d.fields[0].usageMinimum, 0xE9);
    EXPECT_EQ(d.fields[0].usageMaximum, 0xEA);
    EXPECT_EQ(d.fields[1].usagePage, 0x01);
    EXPECT_EQ(d.fields[1].usages, std::vector<std::uint16_t>{0x30});
}

TEST(ReportDescriptorItems, PushAndPopSaveTheWholeGlobalState) {
    const ReportDescriptor d = MustParse({
        0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,  // Generic Desktop: Joystick, Application
        0x85, 0x01,                          //   Report ID (1)
        0x75, 0x08, 0x95, 0x01,              //   Report Size (8), Report Count (1)
        0xA4,                                //   Push
        0x85, 0x02,                          //     Report ID (2)
        0x05, 0x09,                          //     Usage Page (Button)
        0x75, 0x01, 0x95, 0x04,              //     Report Size (1), Report Count (4)
        0x19, 0x01, 0x29, 0x04,              //     Usage Minimum (1), Usage Maximum (4)
        0x81, 0x02,                          //     Input (Data, Variable, Absolute)
        0xB4,                                //   Pop
        0x09, 0x30,                          //   Usage (X)
        0x81, 0x02,                          //   Input (Data, Variable, Absolute)
        0xC0,                                // End Collection
    });
    ASSERT_EQ(d.fields.size(), 2u);
    EXPECT_EQ(d.fields[0].reportId, 2);
    EXPECT_EQ(d.fields[0].usagePage, 0x09);
    EXPECT_EQ(d.fields[1].reportId, 1);
    EXPECT_EQ(d.fields[1].usagePage, 0x01);
    EXPECT_EQ(d.fields[1].reportSize, 8u);
    EXPECT_EQ(d.fields[1].reportCount, 1u);
    EXPECT_EQ(d.fields[1].bitOffset, 0u);  // report 1 has had no data yet
}

TEST(ReportDescriptorItems, OffsetsRunPerReportIdAndKind) {
    const ReportDescriptor d = MustParse({
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // Usage Page 0xFF00, Usage 1, Application
        0x75, 0x08, 0x95, 0x02,                    //   Report Size (8), Report Count (2)
        0x85, 0x01, 0x81, 0x02,                    //   ID 1: Input, bits 0-15
        0x85, 0x02, 0x81, 0x02,                    //   ID 2: Input, bits 0-15
        0x85, 0x01, 0x81, 0x02,                    //   ID 1: Input, bits 16-31
        0x85, 0x01, 0xB1, 0x02,                    //   ID 1: Feature, bits 0-15
        0x95, 0x00, 0x81, 0x02,                    //   Report Count (0): no data, no field
        0x75, 0x00, 0x95, 0x05, 0x81, 0x02,        //   Report Size (0): no data, no field
        0xFE, 0x02, 0x10, 0xAA, 0xBB,              //   a long item, skipped
        0xC0,                                      // End Collection
    });
    ASSERT_EQ(d.fields.size(), 4u);
    EXPECT_EQ(d.fields[0].bitOffset, 0u);
    EXPECT_EQ(d.fields[1].bitOffset, 0u);
    EXPECT_EQ(d.fields[2].bitOffset, 16u);
    EXPECT_EQ(d.fields[3].bitOffset, 0u);
    const HidCapabilities caps = CapabilitiesOf(d);
    EXPECT_EQ(caps.inputReportLength, 5);  // ID 1: four bytes and the ID
    EXPECT_EQ(caps.featureReportLength, 3);
    EXPECT_EQ(caps.outputReportLength, 0);
}

TEST(ReportDescriptorItems, InterfaceIsKnownByItsFirstApplicationCollection) {
    // A logical collection at the top comes first, then two application collections.
    const ReportDescriptor application = MustParse({
        0x06, 0x00, 0xFF, 0x09, 0x07, 0xA1, 0x02, 0xC0,  // 0xFF00:0x07, Logical
        0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0xC0,        // Consumer Control, Application
        0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0,        // Keyboard, Application
    });
    EXPECT_EQ(application.usagePage, 0x0C);
    EXPECT_EQ(application.usage, 0x01);

    const ReportDescriptor none = MustParse({
        0x06, 0x00, 0xFF, 0x09, 0x07, 0xA1, 0x02,  // 0xFF00:0x07, Logical
        0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0xC0,  //   Consumer Control, Application (nested)
        0xC0,                                      // End Collection
    });
    EXPECT_EQ(none.usagePage, 0xFF00);
    EXPECT_EQ(none.usage, 0x07);
}

// --- Refused descriptors ---

Bytes Repeated(const Bytes& head, const Bytes& unit, std::size_t times, const Bytes& tail) {
    Bytes bytes = head;
    for (std::size_t i = 0; i < times; ++i)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

const Bytes kOpen = {0x05, 0x01, 0x09, 0x00, 0xA1, 0x01};  // Generic Desktop, Application
const Bytes kClose = {0xC0};

struct LimitCase {
    const char* name;
    Bytes bytes;
    bool accepted;
};

class DescriptorLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DescriptorLimits, RefusesMalformedAndOversizedDescriptors) {
    const LimitCase& c = GetParam();
    DescriptorError error;
    const auto descriptor = ParseReportDescriptor(c.bytes, &error);
    EXPECT_EQ(descriptor.has_value(), c.accepted) << error.message;
    EXPECT_EQ(error.message.empty(), c.accepted);
    if (descriptor) {
        // Whatever was accepted describes reports that fit the limit.
        for (const ReportField& field : descriptor->fields) {
            EXPECT_LE(field.bitOffset + std::uint64_t{field.reportSize} * field.reportCount,
                      kMaxReportBits);
        }
    }
}

const LimitCase kLimitCases[] = {
    {"empty", {}, false},
    // 6 + 2044 * 2 bytes, then one-byte Usage items (no data) and End Collection.
    {"as long as the limit", Repeated(kOpen, {0x09, 0x01}, 2044, {0x08, 0xC0}), true},
    {"one byte past the limit", Repeated(kOpen, {0x09, 0x01}, 2044, {0x08, 0x08, 0xC0}), false},
    {"truncated one-byte data", {0x05, 0x01, 0x09}, false},
    {"truncated two-byte data", {0x06, 0x1C}, false},
    {"truncated four-byte data", {0x05, 0x01, 0xA1, 0x01, 0x0B, 0x01, 0x00, 0x0C}, false},
    {"truncated long item", {0xA1, 0x01, 0xC0, 0xFE, 0x05, 0x00, 0x01}, false},
    {"long item header cut", {0xA1, 0x01, 0xC0, 0xFE, 0x05}, false},
    {"End Collection first", {0xC0, 0xA1, 0x01, 0xC0}, false},
    {"unclosed collection", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01}, false},
    {"no collection", {0x05, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, false},
    {"33 nested collections", Repeated({}, {0xA1, 0x00}, 33, Bytes(33, 0xC0)), false},
    {"32 nested collections", Repeated({}, {0xA1, 0x00}, 32, Bytes(32, 0xC0)), true},
    {"17 pushes", Repeated(kOpen, {0xA4}, 17, kClose), false},
    {"16 pushes", Repeated(kOpen, {0xA4}, 16, kClose), true},
    {"pop without push", {0xA1, 0x01, 0xB4, 0xC0}, false},
    {"pop after balanced push", {0xA1, 0x01, 0xA4, 0xB4, 0xB4, 0xC0}, false},
    {"report ID 0", {0xA1, 0x01, 0x85, 0x00, 0xC0}, false},
    {"report ID 256", {0xA1, 0x01, 0x86, 0x00, 0x01, 0xC0}, false},
    {"report ID 255", {0xA1, 0x01, 0x85, 0xFF, 0xC0}, true},
    {"huge count", {0xA1, 0x01, 0x75, 0x08, 0x97, 0xFF, 0xFF, 0xFF, 0x7F, 0x81, 0x02, 0xC0}, false},
    {"size times count past 64 bits",
     {0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0},
     false},
    {"size 0 with a huge count",
     {0xA1, 0x01, 0x75, 0x00, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0},
     true},
    {"report of exactly the limit",
     {0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0x10, 0x81, 0x02, 0xC0},
     true},
    {"report one bit past the limit",
     {0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0x10, 0x81, 0x02, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02,
      0xC0},
     false},
    {"limit is per report ID",
     {0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0x10, 0x85, 0x01, 0x81, 0x02, 0x85, 0x02, 0x81, 0x02,
      0xC0},
     true},
    {"1024 fields", Repeated({0xA1, 0x01, 0x75, 0x01, 0x95, 0x01}, {0x81, 0x02}, 1024, kClose),
     true},
    {"1025 fields", Repeated({0xA1, 0x01, 0x75, 0x01, 0x95, 0x01}, {0x81, 0x02}, 1025, kClose),
     false},
};
INSTANTIATE_TEST_SUITE_P(Malformed, DescriptorLimits, ::testing::ValuesIn(kLimitCases),
                         CaseName<::testing::TestParamInfo<LimitCase>>);

TEST(DescriptorLimits, ErrorArgumentIsOptional) {
    EXPECT_FALSE(ParseReportDescriptor({}).has_value());
    EXPECT_TRUE(ParseReportDescriptor(kMouse).has_value());
}

// --- Input items ---

TEST(InputReportItems, ButtonItemsComeFirstThenOneValueItemPerUsage) {
    const std::vector<InputItem> items = BuildInputItems(MustParse(kMouse));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].isButtonList);
    EXPECT_EQ(items[0].usagePage, 0x09);
    EXPECT_EQ(items[0].usageMinimum, 1);
    EXPECT_EQ(items[0].usageMaximum, 3);
    EXPECT_EQ(items[0].usageList.size(), 3u);
    const std::uint16_t usages[] = {0x30, 0x31, 0x38};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(items[1 + i].isButtonList);
        EXPECT_EQ(items[1 + i].usagePage, 0x01);
        EXPECT_EQ(items[1 + i].usage, usages[i]);
    }
}

TEST(InputReportItems, ListCapacityIsEveryButtonOfThePageAtOnce) {
    // Boot keyboard: 8 modifier bits and 6 key slots share page 7; the LEDs are output.
    const std::vector<InputItem> keyboard = BuildInputItems(MustParse(kBootKeyboard));
    ASSERT_EQ(keyboard.size(), 2u);
    EXPECT_EQ(keyboard[0].usageList.size(), 14u);
    EXPECT_EQ(keyboard[1].usageList.size(), 14u);
    EXPECT_EQ(keyboard[1].usageMinimum, 0x00);
    EXPECT_EQ(keyboard[1].usageMaximum, 0x65);

    // Pages are counted apart, across report IDs.
    const std::vector<InputItem> composite = BuildInputItems(MustParse(kSystemAndConsumer));
    ASSERT_EQ(composite.size(), 2u);
    EXPECT_EQ(composite[0].reportId, 2);
    EXPECT_EQ(composite[0].usageList.size(), 1u);
    EXPECT_EQ(composite[1].reportId, 3);
    EXPECT_EQ(composite[1].usageList.size(), 1u);

    // A bitmap of 20000 keys is cut to a sane list.
    const std::vector<InputItem> huge = BuildInputItems(MustParse({
        0x05, 0x07, 0x09, 0x06, 0xA1, 0x01,  // Keyboard/Keypad, Application
        0x19, 0x00, 0x2A, 0xFF, 0xFF,        //   Usage Minimum (0), Usage Maximum (0xFFFF)
        0x75, 0x01, 0x96, 0x20, 0x4E,        //   Report Size (1), Report Count (20000)
        0x81, 0x02,                          //   Input (Data, Variable, Absolute)
        0xC0,                                // End Collection
    }));
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].usageList.size(), 4096u);
}

TEST(InputReportItems, ValueRangeGivesOneItemPerUsageThatHasAnElement) {
    const ReportDescriptor d = MustParse({
        0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,  // Generic Desktop: Game Pad, Application
        0x19, 0x30, 0x29, 0x35,              //   Usage Minimum (X), Usage Maximum (Rz)
        0x75, 0x08, 0x95, 0x04,              //   Report Size (8), Report Count (4)
        0x81, 0x02,                          //   Input: X, Y, Z, Rx (Ry and Rz have no element)
        0x75, 0x04, 0x95, 0x01,              //   Report Size (4), Report Count (1)
        0x81, 0x02,                          //   Input without usage
        0x91, 0x02,                          //   Output: no input item
        0xC0,                                // End Collection
    });
    const std::vector<InputItem> items = BuildInputItems(d);
    ASSERT_EQ(items.size(), 5u);
    const std::uint16_t usages[] = {0x30, 0x31, 0x32, 0x33, 0x00};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items[i].usage, usages[i]) << i;
}

// --- Input report decoding ---

std::vector<InputItem> Decode(const Bytes& descriptorBytes, const Bytes& report,
                              bool* result = nullptr) {
    const ReportDescriptor d = MustParse(descriptorBytes);
    std::vector<InputItem> items = BuildInputItems(d);
    const bool ok = ParseInputReport(d, items, report);
    if (result) *result = ok;
    return items;
}

using Usages = std::vector<std::uint16_t>;

struct ButtonCase {
    const char* name;
    const Bytes* descriptor;
    Bytes report;
    std::size_t item;
    Usages list;  // the whole usage list
};

class InputReportButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(InputReportButtons, ListsTheUsagesThatAreOn) {
    const ButtonCase& c = GetParam();
    bool ok = false;
    const std::vector<InputItem> items = Decode(*c.descriptor, c.report, &ok);
    EXPECT_TRUE(ok);
    ASSERT_LT(c.item, items.size());
    EXPECT_TRUE(items[c.item].updated);
    EXPECT_EQ(items[c.item].usageList, c.list);
}

const ButtonCase kButtonCases[] = {
    // Boot keyboard, report 00 | modifiers | reserved | six key slots: left Shift + A + B.
    {"keyboard modifiers",
     &kBootKeyboard,
     {0x00, 0x02, 0x00, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00},
     0,
     {0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"keyboard keys",
     &kBootKeyboard,
     {0x00, 0x02, 0x00, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00},
     1,
     {0x04, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Empty slots name no usage, so a key in the last slot still comes first.
    {"key in the last slot",
     &kBootKeyboard,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04},
     1,
     {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"keys outside the modifier range",
     &kBootKeyboard,
     {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
     0,
     Usages(14, 0)},
    {"slot value beyond logical maximum",
     &kBootKeyboard,
     {0x00, 0x00, 0x00, 0x66, 0xFF, 0x29, 0x00, 0x00, 0x00},
     1,
     {0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Short report: the key slots are cut off; the modifiers still count.
    {"short keyboard report",
     &kBootKeyboard,
     {0x00, 0x81},
     0,
     {0xE0, 0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"consumer 0x0401", &kConsumerControl, {0x03, 0x01, 0x04}, 0, {0x0401, 0}},
    {"consumer two usages", &kConsumerControl, {0x03, 0x11, 0x18, 0x01, 0x04}, 0, {0x1811, 0x0401}},
    {"consumer in the second slot",
     &kConsumerControl,
     {0x03, 0x00, 0x00, 0x01, 0x04},
     0,
     {0x0401, 0}},
    {"consumer release", &kConsumerControl, {0x03, 0x00, 0x00, 0x00, 0x00}, 0, {0, 0}},
    // Logical Minimum 1: slot value 2 is the second usage of the range.
    {"system control", &kSystemAndConsumer, {0x02, 0x02}, 0, {0x82}},
    {"system control idle", &kSystemAndConsumer, {0x02, 0x00}, 0, {0}},
    {"consumer in composite", &kSystemAndConsumer, {0x03, 0xE9, 0x00}, 1, {0xE9}},
    {"consumer past logical maximum", &kSystemAndConsumer, {0x03, 0x01, 0x04}, 1, {0}},
    {"mouse buttons", &kMouse, {0x00, 0x05, 0x00, 0x00, 0x00}, 0, {1, 3, 0}},
    {"last usage shared", &kSharedLastUsage, {0x00, 0x12}, 0, {2, 3, 0, 0, 0}},
    {"mouse padding ignored", &kMouse, {0x00, 0xF8, 0x00, 0x00, 0x00}, 0, {0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Reports, InputReportButtons, ::testing::ValuesIn(kButtonCases),
                         CaseName<::testing::TestParamInfo<ButtonCase>>);

TEST(InputReportButtons, StaleUsagesAreOverwritten) {
    const ReportDescriptor d = MustParse(kBootKeyboard);
    std::vector<InputItem> items = BuildInputItems(d);
    const Bytes pressed = {0x00, 0xFF, 0x00, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    const Bytes released = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_TRUE(ParseInputReport(d, items, pressed));
    EXPECT_EQ(items[0].usageList,
              (Usages{0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(ParseInputReport(d, items, released));
    EXPECT_EQ(items[0].usageList, Usages(14, 0));
    EXPECT_EQ(items[1].usageList, Usages(14, 0));
}

TEST(InputReportValues, ReadsSignedAndScaledValues) {
    bool ok = false;
    // Mouse: no buttons, X -2, Y +3, wheel -1.
    const std::vector<InputItem> mouse = Decode(kMouse, {0x00, 0x00, 0xFE, 0x03, 0xFF}, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(mouse.size(), 4u);
    EXPECT_EQ(mouse[1].rawValue, -2);
    EXPECT_EQ(mouse[2].rawValue, 3);
    EXPECT_EQ(mouse[3].rawValue, -1);
    EXPECT_EQ(mouse[3].scaledValue, -1);  // no physical range: the raw value
    EXPECT_TRUE(mouse[3].updated);

    // 12-bit axes: X 0x123 in bits 0-11, Y 0xABC in bits 12-23.
    const std::vector<InputItem> axes = Decode(kTwelveBitAxes, {0x00, 0x23, 0xC1, 0xAB}, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].rawValue, 0x123);  // unsigned: the logical minimum is 0
    EXPECT_EQ(axes[1].rawValue, 0xABC);
    EXPECT_EQ(axes[0].scaledValue, 0x123 - 2048);
    EXPECT_EQ(axes[1].scaledValue, 0xABC - 2048);

    const std::vector<InputItem> ends = Decode(kTwelveBitAxes, {0x00, 0x00, 0xF0, 0xFF}, &ok);
    EXPECT_EQ(ends[0].scaledValue, -2048);
    EXPECT_EQ(ends[1].scaledValue, 2047);

    // A physical range without a logical range leaves nothing to map from.
    const std::vector<InputItem> unmapped = Decode(
        {
            0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,  // Generic Desktop: Joystick, Application
            0x09, 0x30,                          //   Usage (X)
            0x35, 0x00, 0x45, 0x64,              //   Physical Minimum (0), Physical Maximum (100)
            0x75, 0x08, 0x95, 0x01,              //   Report Size (8), Report Count (1)
            0x81, 0x02,                          //   Input (Data, Variable, Absolute)
            0xC0,                                // End Collection
        },
        {0x00, 0x07}, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(unmapped.size(), 1u);
    EXPECT_EQ(unmapped[0].scaledValue, 7);

    // Vendor command interface: the value item reads the first of the 63 bytes.
    Bytes report(64, 0x00);
    report[0] = 0x04;
    report[1] = 0xAA;
    const std::vector<InputItem> vendor = Decode(kVendorCommand, report, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(vendor.size(), 1u);
    EXPECT_EQ(vendor[0].rawValue, 0xAA);
}

TEST(InputReportValues, ShortReportFailsAtTheFirstValueItOmits) {
    const ReportDescriptor d = MustParse(kMouse);
    std::vector<InputItem> items = BuildInputItems(d);
    items[3].rawValue = 42;
    // Buttons and X are present; Y and the wheel are not.
    EXPECT_FALSE(ParseInputReport(d, items, Bytes{0x00, 0x01, 0x05}));
    EXPECT_TRUE(items[0].updated);
    EXPECT_EQ(items[0].usageList, (Usages{1, 0, 0}));
    EXPECT_TRUE(items[1].updated);
    EXPECT_EQ(items[1].rawValue, 5);
    EXPECT_FALSE(items[2].updated);
    EXPECT_FALSE(items[3].updated);
    EXPECT_EQ(items[3].rawValue, 42);

    const ReportDescriptor vendor = MustParse(kVendorCommand);
    std::vector<InputItem> vendorItems = BuildInputItems(vendor);
    EXPECT_FALSE(ParseInputReport(vendor, vendorItems, Bytes{0x04}));
    EXPECT_FALSE(vendorItems[0].updated);
}

TEST(InputReportIds, UnknownReportIdLeavesEveryItemUntouched) {
    const ReportDescriptor d = MustParse(kSystemAndConsumer);
    std::vector<InputItem> items = BuildInputItems(d);
    items[0].usageList = {0x81};
    items[1].usageList = {0xCD};
    EXPECT_TRUE(ParseInputReport(d, items, Bytes{0x05, 0x01, 0x04}));
    EXPECT_TRUE(ParseInputReport(d, items, Bytes{}));
    for (const InputItem& item : items)
        EXPECT_FALSE(item.updated);
    EXPECT_EQ(items[0].usageList, Usages{0x81});
    EXPECT_EQ(items[1].usageList, Usages{0xCD});

    // A known ID touches only its own items.
    EXPECT_TRUE(ParseInputReport(d, items, Bytes{0x03, 0xE2, 0x00}));
    EXPECT_FALSE(items[0].updated);
    EXPECT_EQ(items[0].usageList, Usages{0x81});
    EXPECT_TRUE(items[1].updated);
    EXPECT_EQ(items[1].usageList, Usages{0xE2});
}

TEST(InputReportIds, NoPrefixOfAReportIsReadPastItsEnd) {
    // Every shape with a full report of 0xFF bytes cut to every length: each cut is its own
    // heap block, so the address sanitizer sees any read past it.
    const Bytes* shapes[] = {&kBootKeyboard,      &kConsumerControl, &kVendorCommand,  &kMouse,
                             &kSystemAndConsumer, &kTwelveBitAxes,   &kSharedLastUsage};
    for (const Bytes* shape : shapes) {
        const ReportDescriptor d = MustParse(*shape);
        const HidCapabilities caps = CapabilitiesOf(d);
        for (const InputItem& first : BuildInputItems(d)) {
            for (std::size_t length = 0; length <= caps.inputReportLength; ++length) {
                std::vector<InputItem> items = BuildInputItems(d);
                Bytes report(length, 0xFF);
                if (length > 0) report[0] = first.reportId;
                const bool ok = ParseInputReport(d, items, report);
                if (length == caps.inputReportLength) {
                    EXPECT_TRUE(ok);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarnix

namespace tarnix {
namespace {

// What udev hears for nodes whose descriptor is missing or broken: nothing to grant.
TEST(UdevInterfaceTest, UnreadableOrBrokenDescriptorsAreOther) {
    const std::vector<std::uint8_t> truncated = {0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1};
    for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{}, truncated})
        EXPECT_EQ(UdevInterfaceProperties(bytes), "TARNIX_INTERFACE=other\n");
    EXPECT_EQ(UdevInterfacePropertiesOfNode("/nonexistent/hidraw0"), "TARNIX_INTERFACE=other\n");
    // The command interface's collection alone, closed: named.
    const std::vector<std::uint8_t> command = {0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01,
                                               0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                               0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xC0};
    EXPECT_EQ(UdevInterfaceProperties(command), "TARNIX_INTERFACE=command\n");
}

}  // namespace
}  // namespace tarnix
