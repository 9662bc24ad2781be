// HID report descriptors: the parser that turns a descriptor's bytes into the fields of its
// reports, the capabilities a HID interface reports, and the decoding of input reports into
// usage lists and values. Everything here works on bytes and does no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnix {

enum class ReportKind : std::uint8_t { Input, Output, Feature };

// One main item (Input, Output or Feature) with the global and local state in force for it.
struct ReportField {
    ReportKind kind = ReportKind::Input;
    std::uint8_t reportId = 0;          // 0 when the descriptor declares no report IDs
    std::uint32_t bitOffset = 0;        // from the first data byte, after the report ID byte
    std::uint32_t reportSize = 0;       // bits per element
    std::uint32_t reportCount = 0;      // elements
    bool isConstant = false;            // padding: no capability
    bool isArray = false;               // Array (element values are usage indexes) or Variable
    std::uint16_t usagePage = 0;        // page of the usages (the page of an extended usage wins)
    std::vector<std::uint16_t> usages;  // usages named one by one, in order
    bool hasUsageRange = false;
    std::uint16_t usageMinimum = 0;
    std::uint16_t usageMaximum = 0;
    std::int32_t logicalMinimum = 0;
    std::int32_t logicalMaximum = 0;
    std::int32_t physicalMinimum = 0;
    std::int32_t physicalMaximum = 0;
};

struct ReportDescriptor {
    std::uint16_t usagePage = 0;  // of the first top-level (application) collection
    std::uint16_t usage = 0;
    bool usesReportIds = false;
    std::vector<ReportField> fields;  // in descriptor order
};

// Why a descriptor was refused; the interface then fails to open.
struct DescriptorError {
    std::string message;
};

// Limits that keep a hostile descriptor from costing unbounded time or memory.
inline constexpr std::size_t kMaxDescriptorBytes = 4096;  // HID_MAX_DESCRIPTOR_SIZE
inline constexpr std::size_t kMaxCollectionDepth = 32;
inline constexpr std::size_t kMaxPushDepth = 16;
inline constexpr std::size_t kMaxFields = 1024;
inline constexpr std::uint32_t kMaxReportBits = 8 * 4096;  // per report, ID byte excluded

// Parses short items (long items are skipped); refuses empty, truncated, unbalanced or
// oversized descriptors and descriptors without a top-level collection.
std::optional<ReportDescriptor> ParseReportDescriptor(std::span<const std::uint8_t> bytes,
                                                      DescriptorError* error = nullptr);

// What the interface reports about itself. Report lengths count the report ID byte, which
// every report carries in the first byte (0 when the descriptor declares no report IDs); a kind
// without reports has length 0. A button capability is an array field or a 1-bit variable
// field; every other non-constant field is a value capability.
struct HidCapabilities {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint16_t inputReportLength = 0;
    std::uint16_t outputReportLength = 0;
    std::uint16_t featureReportLength = 0;
    std::uint16_t inputButtonCaps = 0, inputValueCaps = 0;
    std::uint16_t outputButtonCaps = 0, outputValueCaps = 0;
    std::uint16_t featureButtonCaps = 0, featureValueCaps = 0;
};

HidCapabilities CapabilitiesOf(const ReportDescriptor& descriptor);

// One decoding slot for input reports: one per input button capability, in capability order,
// then one per usage of the input value capabilities (a usage range gives one per usage).
struct InputItem {
    bool isButtonList = false;
    std::uint16_t usagePage = 0;
    std::uint8_t reportId = 0;
    bool updated = false;
    // Button items: the capability's usage range (both ends equal for a single usage) and a
    // list whose size is the most usages of this page that an input report can carry at once.
    std::uint16_t usageMinimum = 0;
    std::uint16_t usageMaximum = 0;
    std::vector<std::uint16_t> usageList;
    // Value items.
    std::uint16_t usage = 0;
    std::int32_t rawValue = 0;
    std::int32_t scaledValue = 0;
};

std::vector<InputItem> BuildInputItems(const ReportDescriptor& descriptor);

// Decodes one input report (report ID in byte 0) into the items of its report ID:
//  - button item: the usages of its page that are on in the report (array elements naming a
//    usage, set bits of 1-bit variable fields), at most the list's size, keeping in order only
//    those within the item's range, moved to the front, then a 0 after the last one when the
//    list is not full;
//  - value item: the raw value (sign-extended when the logical minimum is negative) and the
//    scaled value (raw mapped from the logical to the physical range when that range is valid,
//    else the raw value); false, and the rest untouched, when the report is too short to hold it;
//  - every item of that report ID is marked updated.
// Items of other report IDs stay untouched; an unknown report ID is not an error.
bool ParseInputReport(const ReportDescriptor& descriptor, std::vector<InputItem>& items,
                      std::span<const std::uint8_t> report);

}  // namespace tarnix
