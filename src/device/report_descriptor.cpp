#include "device/report_descriptor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace tarnix {
namespace {

// Item types of the one-byte prefix of a short item: bits 2-3.
constexpr std::uint8_t kTypeMain = 0;
constexpr std::uint8_t kTypeGlobal = 1;
constexpr std::uint8_t kTypeLocal = 2;

// Main item tags.
constexpr std::uint8_t kTagInput = 0x8;
constexpr std::uint8_t kTagOutput = 0x9;
constexpr std::uint8_t kTagCollection = 0xA;
constexpr std::uint8_t kTagFeature = 0xB;
constexpr std::uint8_t kTagEndCollection = 0xC;

// Global item tags.
constexpr std::uint8_t kTagUsagePage = 0x0;
constexpr std::uint8_t kTagLogicalMinimum = 0x1;
constexpr std::uint8_t kTagLogicalMaximum = 0x2;
constexpr std::uint8_t kTagPhysicalMinimum = 0x3;
constexpr std::uint8_t kTagPhysicalMaximum = 0x4;
constexpr std::uint8_t kTagReportSize = 0x7;
constexpr std::uint8_t kTagReportId = 0x8;
constexpr std::uint8_t kTagReportCount = 0x9;
constexpr std::uint8_t kTagPush = 0xA;
constexpr std::uint8_t kTagPop = 0xB;

// Local item tags (designators, strings and delimiters are read and ignored).
constexpr std::uint8_t kTagUsage = 0x0;
constexpr std::uint8_t kTagUsageMinimum = 0x1;
constexpr std::uint8_t kTagUsageMaximum = 0x2;

constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::uint8_t kCollectionApplication = 0x01;

// Main item data bits.
constexpr std::uint32_t kFlagConstant = 0x01;
constexpr std::uint32_t kFlagVariable = 0x02;

// A usage list longer than any real page needs is cut here: the list is allocated whole for
// every button item.
constexpr std::size_t kMaxUsageListLength = 4096;
// Input items beyond this many are not built; a value field with a wide usage range would
// otherwise make one item per usage.
constexpr std::size_t kMaxInputItems = 4096;

constexpr std::size_t kKindCount = 3;
constexpr std::size_t kReportIdCount = 256;

std::size_t KindIndex(ReportKind kind) {
    return static_cast<std::size_t>(kind);
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// One short item as it stands in the descriptor.
struct Item {
    std::uint8_t type = 0;
    std::uint8_t tag = 0;
    std::size_t dataSize = 0;  // 0, 1, 2 or 4 bytes
    std::uint32_t unsignedData = 0;
    std::int32_t signedData = 0;  // the same bytes sign-extended
};

// The global state table; Push and Pop save and restore it whole.
struct GlobalState {
    std::uint16_t usagePage = 0;
    std::int64_t logicalMinimum = 0;
    std::int64_t logicalMaximum = 0;          // read as signed
    std::int64_t logicalMaximumUnsigned = 0;  // the same bytes read as unsigned
    std::int64_t physicalMinimum = 0;
    std::int64_t physicalMaximum = 0;
    std::int64_t physicalMaximumUnsigned = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

// The local state table, cleared after every main item.
struct LocalState {
    std::vector<std::uint16_t> usages;
    bool hasUsageMinimum = false;
    bool hasUsageMaximum = false;
    std::uint16_t usageMinimum = 0;
    std::uint16_t usageMaximum = 0;
    bool hasExtendedPage = false;
    std::uint16_t extendedPage = 0;  // page of the first usage that carried its own page

    void Clear() {
        usages.clear();
        hasUsageMinimum = hasUsageMaximum = hasExtendedPage = false;
        usageMinimum = usageMaximum = extendedPage = 0;
    }
};

// A maximum written in fewer bytes than its value needs reads negative as signed (Logical
// Maximum 255 is commonly the single byte 0xFF); with a minimum that is not negative it was
// meant unsigned.
std::int32_t ResolveMaximum(std::int64_t minimum, std::int64_t asSigned, std::int64_t asUnsigned) {
    return ClampToInt32(minimum >= 0 && asSigned < 0 ? asUnsigned : asSigned);
}

class DescriptorParser {
  public:
    explicit DescriptorParser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<ReportDescriptor> Run(DescriptorError* error) {
        if (bytes_.empty()) return Refuse(error, "the descriptor is empty");
        if (bytes_.size() > kMaxDescriptorBytes) {
            return Refuse(error, "the descriptor is longer than " +
                                     std::to_string(kMaxDescriptorBytes) + " bytes");
        }
        while (position_ < bytes_.size()) {
            itemStart_ = position_;
            if (bytes_[position_] == kLongItemPrefix) {
                if (!SkipLongItem()) return Refuse(error, failure_);
                continue;
            }
            Item item;
            if (!ReadShortItem(item) || !Apply(item)) return Refuse(error, failure_);
        }
        if (depth_ > 0) return Refuse(error, "a collection is not closed at the end");
        if (!sawCollection_) return Refuse(error, "the descriptor has no collection");
        return std::move(result_);
    }

  private:
    std::optional<ReportDescriptor> Refuse(DescriptorError* error, std::string message) {
        if (error) error->message = std::move(message);
        return std::nullopt;
    }

    bool Fail(const std::string& what) {
        failure_ = what + " (item at byte " + std::to_string(itemStart_) + ")";
        return false;
    }

    bool SkipLongItem() {
        if (bytes_.size() - position_ < 3) return Fail("truncated long item");
        const std::size_t dataSize = bytes_[position_ + 1];
        if (bytes_.size() - position_ - 3 < dataSize) return Fail("truncated long item");
        position_ += 3 + dataSize;
        return true;
    }

    bool ReadShortItem(Item& item) {
        const std::uint8_t prefix = bytes_[position_];
        static constexpr std::array<std::size_t, 4> kSizes = {0, 1, 2, 4};
        item.dataSize = kSizes[prefix & 0x03];
        item.type = static_cast<std::uint8_t>((prefix >> 2) & 0x03);
        item.tag = static_cast<std::uint8_t>(prefix >> 4);
        if (bytes_.size() - position_ - 1 < item.dataSize) return Fail("truncated item");
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < item.dataSize; ++i)
            value |= static_cast<std::uint32_t>(bytes_[position_ + 1 + i]) << (8 * i);
        item.unsignedData = value;
        switch (item.dataSize) {
            case 1:
                item.signedData = static_cast<std::int8_t>(value);
                break;
            case 2:
                item.signedData = static_cast<std::int16_t>(value);
                break;
            case 4:
                item.signedData = static_cast<std::int32_t>(value);
                break;
            default:
                item.signedData = 0;
                break;
        }
        position_ += 1 + item.dataSize;
        return true;
    }

    bool Apply(const Item& item) {
        switch (item.type) {
            case kTypeMain:
                return ApplyMain(item);
            case kTypeGlobal:
                return ApplyGlobal(item);
            case kTypeLocal:
                ApplyLocal(item);
                return true;
            default:
                return true;  // reserved item type
        }
    }

    bool ApplyMain(const Item& item) {
        bool ok = true;
        switch (item.tag) {
            case kTagInput:
                ok = AddField(ReportKind::Input, item.unsignedData);
                break;
            case kTagOutput:
                ok = AddField(ReportKind::Output, item.unsignedData);
                break;
            case kTagFeature:
                ok = AddField(ReportKind::Feature, item.unsignedData);
                break;
            case kTagCollection:
                ok = OpenCollection(static_cast<std::uint8_t>(item.unsignedData));
                break;
            case kTagEndCollection:
                if (depth_ == 0)
                    ok = Fail("End Collection without a Collection");
                else
                    --depth_;
                break;
            default:
                break;  // reserved main item
        }
        local_.Clear();
        return ok;
    }

    bool OpenCollection(std::uint8_t type) {
        if (depth_ == kMaxCollectionDepth) {
            return Fail("collections nested deeper than " + std::to_string(kMaxCollectionDepth));
        }
        if (depth_ == 0) {
            // The interface is known by its first application collection; a descriptor without
            // one is known by its first top-level collection of any type.
            const bool application = type == kCollectionApplication;
            if (!sawCollection_ || (application && !topIsApplication_)) {
                result_.usagePage =
                    local_.hasExtendedPage ? local_.extendedPage : global_.usagePage;
                if (!local_.usages.empty())
                    result_.usage = local_.usages.front();
                else if (local_.hasUsageMinimum)
                    result_.usage = local_.usageMinimum;
                else
                    result_.usage = 0;
                topIsApplication_ = application;
            }
        }
        sawCollection_ = true;
        ++depth_;
        return true;
    }

    bool AddField(ReportKind kind, std::uint32_t flags) {
        // Both factors are below 2^32, so the product fits in 64 bits.
        const std::uint64_t bits =
            static_cast<std::uint64_t>(global_.reportSize) * global_.reportCount;
        std::uint32_t& offset = offsets_[KindIndex(kind)][global_.reportId];
        if (bits > kMaxReportBits - offset) {
            return Fail("report " + std::to_string(global_.reportId) + " is longer than " +
                        std::to_string(kMaxReportBits) + " bits");
        }
        if (bits == 0) return true;  // declares no data
        if (result_.fields.size() == kMaxFields) {
            return Fail("more than " + std::to_string(kMaxFields) + " fields");
        }
        ReportField field;
        field.kind = kind;
        field.reportId = global_.reportId;
        field.bitOffset = offset;
        field.reportSize = global_.reportSize;
        field.reportCount = global_.reportCount;
        field.isConstant = (flags & kFlagConstant) != 0;
        field.isArray = (flags & kFlagVariable) == 0;
        field.usagePage = local_.hasExtendedPage ? local_.extendedPage : global_.usagePage;
        field.usages = local_.usages;
        if (local_.hasUsageMinimum || local_.hasUsageMaximum) {
            // A lone end of a range names one usage.
            field.hasUsageRange = true;
            field.usageMinimum = local_.hasUsageMinimum ? local_.usageMinimum : local_.usageMaximum;
            field.usageMaximum = local_.hasUsageMaximum ? local_.usageMaximum : local_.usageMinimum;
        }
        field.logicalMinimum = ClampToInt32(global_.logicalMinimum);
        field.logicalMaximum = ResolveMaximum(global_.logicalMinimum, global_.logicalMaximum,
                                              global_.logicalMaximumUnsigned);
        field.physicalMinimum = ClampToInt32(global_.physicalMinimum);
        field.physicalMaximum = ResolveMaximum(global_.physicalMinimum, global_.physicalMaximum,
                                               global_.physicalMaximumUnsigned);
        result_.fields.push_back(std::move(field));
        offset += static_cast<std::uint32_t>(bits);
        return true;
    }

    bool ApplyGlobal(const Item& item) {
        switch (item.tag) {
            case kTagUsagePage:
                global_.usagePage = static_cast<std::uint16_t>(item.unsignedData);
                break;
            case kTagLogicalMinimum:
                global_.logicalMinimum = item.signedData;
                break;
            case kTagLogicalMaximum:
                global_.logicalMaximum = item.signedData;
                global_.logicalMaximumUnsigned = item.unsignedData;
                break;
            case kTagPhysicalMinimum:
                global_.physicalMinimum = item.signedData;
                break;
            case kTagPhysicalMaximum:
                global_.physicalMaximum = item.signedData;
                global_.physicalMaximumUnsigned = item.unsignedData;
                break;
            case kTagReportSize:
                global_.reportSize = item.unsignedData;
                break;
            case kTagReportCount:
                global_.reportCount = item.unsignedData;
                break;
            case kTagReportId:
                if (item.unsignedData == 0) return Fail("report ID 0 is reserved");
                if (item.unsignedData >= kReportIdCount) return Fail("report ID above 255");
                global_.reportId = static_cast<std::uint8_t>(item.unsignedData);
                result_.usesReportIds = true;
                break;
            case kTagPush:
                if (stackDepth_ == kMaxPushDepth) {
                    return Fail("Push nested deeper than " + std::to_string(kMaxPushDepth));
                }
                stack_[stackDepth_++] = global_;
                break;
            case kTagPop:
                if (stackDepth_ == 0) return Fail("Pop without a Push");
                global_ = stack_[--stackDepth_];
                break;
            default:
                break;  // unit exponent, unit and reserved tags
        }
        return true;
    }

    void ApplyLocal(const Item& item) {
        // Four data bytes make an extended usage: the page in the upper half, the usage below.
        const bool extended = item.dataSize == 4;
        const auto usage = static_cast<std::uint16_t>(item.unsignedData & 0xFFFF);
        if (extended && !local_.hasExtendedPage) {
            if (item.tag == kTagUsage || item.tag == kTagUsageMinimum ||
                item.tag == kTagUsageMaximum) {
                local_.hasExtendedPage = true;
                local_.extendedPage = static_cast<std::uint16_t>(item.unsignedData >> 16);
            }
        }
        switch (item.tag) {
            case kTagUsage:
                local_.usages.push_back(usage);
                break;
            case kTagUsageMinimum:
                local_.hasUsageMinimum = true;
                local_.usageMinimum = usage;
                break;
            case kTagUsageMaximum:
                local_.hasUsageMaximum = true;
                local_.usageMaximum = usage;
                break;
            default:
                break;  // designators, strings, delimiters
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::size_t itemStart_ = 0;
    std::string failure_;
    GlobalState global_;
    std::array<GlobalState, kMaxPushDepth> stack_{};
    std::size_t stackDepth_ = 0;
    LocalState local_;
    std::size_t depth_ = 0;
    bool sawCollection_ = false;
    bool topIsApplication_ = false;
    std::array<std::array<std::uint32_t, kReportIdCount>, kKindCount> offsets_{};
    ReportDescriptor result_;
};

// --- Reading reports ---

bool IsButton(const ReportField& field) {
    return field.isArray || field.reportSize == 1;
}

bool IsInputButton(const ReportField& field) {
    return field.kind == ReportKind::Input && !field.isConstant && IsButton(field);
}

bool IsInputValue(const ReportField& field) {
    return field.kind == ReportKind::Input && !field.isConstant && !IsButton(field);
}

// The usages a field names, in order: those listed one by one, then those of its range.
std::uint32_t RangeLength(const ReportField& field) {
    if (!field.hasUsageRange || field.usageMinimum > field.usageMaximum) return 0;
    return static_cast<std::uint32_t>(field.usageMaximum - field.usageMinimum) + 1;
}

std::uint64_t UsageCount(const ReportField& field) {
    return field.usages.size() + RangeLength(field);
}

std::uint16_t UsageAt(const ReportField& field, std::uint64_t index) {
    if (index < field.usages.size()) return field.usages[static_cast<std::size_t>(index)];
    return static_cast<std::uint16_t>(field.usageMinimum + (index - field.usages.size()));
}

// The usage of a variable field's element: the last usage applies to every element past the
// end of the usage list. Usage 0 when the field names none.
std::uint16_t VariableUsage(const ReportField& field, std::uint64_t element) {
    const std::uint64_t count = UsageCount(field);
    if (count == 0) return 0;
    return UsageAt(field, std::min(element, count - 1));
}

// Reads `size` bits (at most 32) from bit `offset` of `data`, least significant bit first. The
// caller has checked that they lie within `data`.
std::uint32_t ReadBits(std::span<const std::uint8_t> data, std::uint64_t offset,
                       std::uint32_t size) {
    const auto first = static_cast<std::size_t>(offset / 8);
    const auto shift = static_cast<std::uint32_t>(offset % 8);
    const std::size_t byteCount = (shift + size + 7) / 8;
    std::uint64_t gathered = 0;
    for (std::size_t i = 0; i < byteCount; ++i)
        gathered |= static_cast<std::uint64_t>(data[first + i]) << (8 * i);
    gathered >>= shift;
    if (size < 32) gathered &= (std::uint64_t{1} << size) - 1;
    return static_cast<std::uint32_t>(gathered);
}

// One element of a field as a number: sign-extended when the logical minimum is negative.
// Elements wider than 32 bits give their low 32 bits.
std::int64_t ReadElement(std::span<const std::uint8_t> data, const ReportField& field,
                         std::uint64_t bitPosition) {
    const std::uint32_t size = std::min<std::uint32_t>(field.reportSize, 32);
    if (size == 0) return 0;
    const std::uint32_t bits = ReadBits(data, bitPosition, size);
    if (field.logicalMinimum >= 0) return bits;
    if (size < 32 && (bits >> (size - 1)) != 0) {
        return static_cast<std::int64_t>(bits) - (std::int64_t{1} << size);
    }
    return static_cast<std::int32_t>(bits);
}

// Appends the usages of `page` that are on in the report's data (array elements naming a
// usage, set bits of 1-bit variable fields), in descriptor order, up to `limit` of them.
void GatherUsages(const ReportDescriptor& descriptor, std::uint8_t reportId, std::uint16_t page,
                  std::span<const std::uint8_t> data, std::size_t limit,
                  std::vector<std::uint16_t>& out) {
    const std::uint64_t availableBits = static_cast<std::uint64_t>(data.size()) * 8;
    for (const ReportField& field : descriptor.fields) {
        if (out.size() >= limit) return;
        if (!IsInputButton(field) || field.reportId != reportId || field.usagePage != page ||
            field.reportSize == 0) {
            continue;
        }
        for (std::uint64_t element = 0; element < field.reportCount && out.size() < limit;
             ++element) {
            const std::uint64_t position = field.bitOffset + element * field.reportSize;
            if (position + field.reportSize > availableBits) break;  // short report
            std::uint16_t usage = 0;
            if (field.isArray) {
                // An element holds the index of the usage that is on; a value outside the
                // logical range means none.
                const std::int64_t value = ReadElement(data, field, position);
                if (value < field.logicalMinimum || value > field.logicalMaximum) continue;
                const auto index = static_cast<std::uint64_t>(value - field.logicalMinimum);
                if (index >= UsageCount(field)) continue;
                usage = UsageAt(field, index);
            } else {
                if (ReadBits(data, position, 1) == 0) continue;
                usage = VariableUsage(field, element);
            }
            if (usage != 0) out.push_back(usage);  // usage 0 names nothing on any page
        }
    }
}

// Where a value usage lies: the first input value field of the report and page that names it,
// and the element that carries it.
struct ValueLocation {
    const ReportField* field = nullptr;
    std::uint64_t element = 0;
};

std::optional<ValueLocation> LocateValue(const ReportDescriptor& descriptor, std::uint8_t reportId,
                                         std::uint16_t page, std::uint16_t usage) {
    for (const ReportField& field : descriptor.fields) {
        if (!IsInputValue(field) || field.reportId != reportId || field.usagePage != page ||
            field.reportCount == 0) {
            continue;
        }
        if (UsageCount(field) == 0) {
            if (usage == 0) return ValueLocation{&field, 0};
            continue;
        }
        // Only the first reportCount usages have an element of their own.
        const std::uint64_t reachable =
            std::min<std::uint64_t>(UsageCount(field), field.reportCount);
        const std::uint64_t listed = std::min<std::uint64_t>(field.usages.size(), reachable);
        for (std::uint64_t i = 0; i < listed; ++i) {
            if (field.usages[static_cast<std::size_t>(i)] == usage) return ValueLocation{&field, i};
        }
        if (reachable > listed && usage >= field.usageMinimum) {
            const std::uint64_t element = listed + (usage - field.usageMinimum);
            if (element < reachable) return ValueLocation{&field, element};
        }
    }
    return std::nullopt;
}

// The raw value mapped from the logical to the physical range; the raw value itself when either
// range is empty. A raw value outside the logical range is taken at its nearest end.
std::int32_t ScaleValue(const ReportField& field, std::int32_t raw) {
    const std::int64_t logicalMin = field.logicalMinimum;
    const std::int64_t logicalMax = field.logicalMaximum;
    const std::int64_t physicalMin = field.physicalMinimum;
    const std::int64_t physicalMax = field.physicalMaximum;
    if (logicalMin >= logicalMax || physicalMin >= physicalMax) return raw;
    const std::int64_t clamped = std::clamp<std::int64_t>(raw, logicalMin, logicalMax);
    // Both factors are below 2^32, so the product fits in 64 unsigned bits.
    const std::uint64_t product = static_cast<std::uint64_t>(clamped - logicalMin) *
                                  static_cast<std::uint64_t>(physicalMax - physicalMin);
    const auto step =
        static_cast<std::int64_t>(product / static_cast<std::uint64_t>(logicalMax - logicalMin));
    return static_cast<std::int32_t>(physicalMin + step);
}

}  // namespace

std::optional<ReportDescriptor> ParseReportDescriptor(std::span<const std::uint8_t> bytes,
                                                      DescriptorError* error) {
    return DescriptorParser(bytes).Run(error);
}

HidCapabilities CapabilitiesOf(const ReportDescriptor& descriptor) {
    HidCapabilities caps;
    caps.usagePage = descriptor.usagePage;
    caps.usage = descriptor.usage;

    std::array<std::array<std::uint64_t, kReportIdCount>, kKindCount> endBits{};
    std::array<bool, kKindCount> hasReports{};
    std::array<std::uint16_t*, kKindCount> buttonCaps = {
        &caps.inputButtonCaps, &caps.outputButtonCaps, &caps.featureButtonCaps};
    std::array<std::uint16_t*, kKindCount> valueCaps = {&caps.inputValueCaps, &caps.outputValueCaps,
                                                        &caps.featureValueCaps};
    for (const ReportField& field : descriptor.fields) {
        const std::size_t kind = KindIndex(field.kind);
        if (kind >= kKindCount) continue;
        // At most (2^32 - 1) * (2^32 - 1) + 2^32 - 1, which fits in 64 bits.
        const std::uint64_t end =
            field.bitOffset + static_cast<std::uint64_t>(field.reportSize) * field.reportCount;
        endBits[kind][field.reportId] = std::max(endBits[kind][field.reportId], end);
        hasReports[kind] = true;
        if (field.isConstant) continue;
        std::uint16_t& count = IsButton(field) ? *buttonCaps[kind] : *valueCaps[kind];
        if (count < std::numeric_limits<std::uint16_t>::max()) ++count;
    }

    std::array<std::uint16_t*, kKindCount> lengths = {
        &caps.inputReportLength, &caps.outputReportLength, &caps.featureReportLength};
    for (std::size_t kind = 0; kind < kKindCount; ++kind) {
        if (!hasReports[kind]) continue;
        const std::uint64_t bits = *std::max_element(endBits[kind].begin(), endBits[kind].end());
        // The data bytes plus the report ID byte, which every report carries.
        const std::uint64_t bytes = (bits + 7) / 8 + 1;
        *lengths[kind] = static_cast<std::uint16_t>(
            std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint16_t>::max()));
    }
    return caps;
}

std::vector<InputItem> BuildInputItems(const ReportDescriptor& descriptor) {
    // The longest usage list of each page: every element of its input button fields on at once.
    std::vector<std::pair<std::uint16_t, std::size_t>> capacities;
    for (const ReportField& field : descriptor.fields) {
        if (!IsInputButton(field)) continue;
        auto it = std::find_if(capacities.begin(), capacities.end(),
                               [&](const auto& entry) { return entry.first == field.usagePage; });
        if (it == capacities.end()) it = capacities.insert(capacities.end(), {field.usagePage, 0});
        it->second = std::min<std::size_t>(
            it->second + std::min<std::size_t>(field.reportCount, kMaxUsageListLength),
            kMaxUsageListLength);
    }

    std::vector<InputItem> items;
    for (const ReportField& field : descriptor.fields) {
        if (items.size() == kMaxInputItems) break;
        if (!IsInputButton(field)) continue;
        InputItem item;
        item.isButtonList = true;
        item.usagePage = field.usagePage;
        item.reportId = field.reportId;
        if (field.usages.empty()) {
            item.usageMinimum = field.usageMinimum;
            item.usageMaximum = field.usageMaximum;
        } else {
            const auto [low, high] = std::minmax_element(field.usages.begin(), field.usages.end());
            item.usageMinimum = *low;
            item.usageMaximum = *high;
            if (RangeLength(field) > 0) {
                item.usageMinimum = std::min(item.usageMinimum, field.usageMinimum);
                item.usageMaximum = std::max(item.usageMaximum, field.usageMaximum);
            }
        }
        const auto capacity =
            std::find_if(capacities.begin(), capacities.end(),
                         [&](const auto& entry) { return entry.first == field.usagePage; });
        item.usageList.assign(capacity->second, 0);
        items.push_back(std::move(item));
    }
    for (const ReportField& field : descriptor.fields) {
        if (!IsInputValue(field)) continue;
        InputItem item;
        item.usagePage = field.usagePage;
        item.reportId = field.reportId;
        // One item per usage that has an element; a field that names no usage still has one.
        const std::uint64_t count =
            UsageCount(field) == 0 ? 1
                                   : std::min<std::uint64_t>(UsageCount(field), field.reportCount);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (items.size() == kMaxInputItems) return items;
            item.usage = UsageCount(field) == 0 ? 0 : UsageAt(field, i);
            items.push_back(item);
        }
    }
    return items;
}

bool ParseInputReport(const ReportDescriptor& descriptor, std::vector<InputItem>& items,
                      std::span<const std::uint8_t> report) {
    if (report.empty()) return true;  // no report ID, so no item to decode into
    const std::uint8_t reportId = report[0];
    const std::span<const std::uint8_t> data = report.subspan(1);

    // The usages that are on, gathered once per page, as many as the longest list of that page
    // takes.
    struct PageUsages {
        std::uint16_t page = 0;
        std::size_t limit = 0;
        std::vector<std::uint16_t> on;
    };
    std::vector<PageUsages> pages;
    const auto pageOf = [&](std::uint16_t page) {
        return std::find_if(pages.begin(), pages.end(),
                            [&](const PageUsages& entry) { return entry.page == page; });
    };
    for (const InputItem& item : items) {
        if (item.reportId != reportId || !item.isButtonList) continue;
        auto it = pageOf(item.usagePage);
        if (it == pages.end()) it = pages.insert(pages.end(), PageUsages{item.usagePage, 0, {}});
        it->limit = std::max(it->limit, item.usageList.size());
    }
    for (PageUsages& entry : pages)
        GatherUsages(descriptor, reportId, entry.page, data, entry.limit, entry.on);

    const std::uint64_t availableBits = static_cast<std::uint64_t>(data.size()) * 8;
    for (InputItem& item : items) {
        if (item.reportId != reportId) continue;
        if (item.isButtonList) {
            const std::vector<std::uint16_t>& on = pageOf(item.usagePage)->on;
            const std::size_t considered = std::min(on.size(), item.usageList.size());
            std::size_t kept = 0;
            for (std::size_t i = 0; i < considered; ++i) {
                if (on[i] >= item.usageMinimum && on[i] <= item.usageMaximum)
                    item.usageList[kept++] = on[i];
            }
            std::fill(item.usageList.begin() + static_cast<std::ptrdiff_t>(kept),
                      item.usageList.end(), 0);
        } else {
            const auto location = LocateValue(descriptor, reportId, item.usagePage, item.usage);
            if (!location) return false;
            const ReportField& field = *location->field;
            const std::uint64_t position = field.bitOffset + location->element * field.reportSize;
            if (position + field.reportSize > availableBits) return false;
            item.rawValue = static_cast<std::int32_t>(ReadElement(data, field, position));
            item.scaledValue = ScaleValue(field, item.rawValue);
        }
        item.updated = true;
    }
    return true;
}

}  // namespace tarnix
