// The HID report-descriptor parser on arbitrary bytes: parsing must never crash or run away,
// whatever it accepts must describe reports within the limits, and decoding any input report,
// of any length, must stay inside the report and keep the usage lists well formed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "device/report_descriptor.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Decodes one report from a heap block of exactly its length, so that any read past its end
// is caught by the address sanitizer, and checks what the decoding left against `before`, the
// items as the previous decoding left them. `before` is then brought up to date in place: a
// descriptor can have thousands of items with long usage lists, and copying them all for every
// report made each run allocate hundreds of megabytes.
bool Decode(const tarnix::ReportDescriptor& descriptor, std::vector<tarnix::InputItem>& items,
            std::vector<tarnix::InputItem>& before, std::span<const std::uint8_t> bytes) {
    const std::vector<std::uint8_t> report(bytes.begin(), bytes.end());
    const bool decoded = tarnix::ParseInputReport(descriptor, items, report);
    Check(items.size() == before.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const tarnix::InputItem& item = items[i];
        Check(item.usageList.size() == before[i].usageList.size());
        if (report.empty() || item.reportId != report[0]) {
            Check(item.updated == before[i].updated && item.usageList == before[i].usageList);
            continue;
        }
        before[i].updated = item.updated;
        std::copy(item.usageList.begin(), item.usageList.end(), before[i].usageList.begin());
        if (!item.isButtonList || !item.updated) continue;
        // The usages that were kept lie in the item's range and end with zeros.
        bool ended = false;
        for (std::uint16_t usage : item.usageList) {
            if (usage == 0) {
                ended = true;
                continue;
            }
            Check(!ended && usage >= item.usageMinimum && usage <= item.usageMaximum);
        }
    }
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    tarnix::DescriptorError error;
    const auto descriptor = tarnix::ParseReportDescriptor(bytes, &error);
    if (!descriptor) {
        Check(!error.message.empty());
        return 0;
    }
    Check(descriptor->fields.size() <= tarnix::kMaxFields);
    for (const tarnix::ReportField& field : descriptor->fields) {
        const std::uint64_t end =
            field.bitOffset + std::uint64_t{field.reportSize} * field.reportCount;
        Check(end <= tarnix::kMaxReportBits && end > field.bitOffset);
    }

    const tarnix::HidCapabilities caps = tarnix::CapabilitiesOf(*descriptor);
    Check(caps.inputReportLength <= tarnix::kMaxReportBits / 8 + 1);
    std::vector<tarnix::InputItem> items = tarnix::BuildInputItems(*descriptor);
    std::vector<tarnix::InputItem> before = items;

    // The descriptor's own bytes and slices of them as reports, then a full-length report for
    // each report ID that has input items, filled from the descriptor's bytes.
    Decode(*descriptor, items, before, bytes);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, size / 2, size > 0 ? size - 1 : 0})
        Decode(*descriptor, items, before, bytes.subspan(0, cut));
    for (std::size_t from : {std::size_t{1}, size / 3}) {
        if (from < size) Decode(*descriptor, items, before, bytes.subspan(from));
    }
    std::vector<std::uint8_t> seen;
    for (const tarnix::InputItem& item : items) {
        if (seen.size() == 8) break;
        bool known = false;
        for (std::uint8_t id : seen)
            known = known || id == item.reportId;
        if (known) continue;
        seen.push_back(item.reportId);
        std::vector<std::uint8_t> report(caps.inputReportLength);
        for (std::size_t i = 0; i < report.size(); ++i)
            report[i] = bytes[i % size];
        if (!report.empty()) report[0] = item.reportId;
        // A report of the full input length holds every value of its ID.
        Check(Decode(*descriptor, items, before, report));
        Decode(*descriptor, items, before, std::span(report).first(report.size() / 2));
    }
    return 0;
}
