// One HID interface on Linux hidraw: enumeration of the hidraw nodes, opening one by path, its
// identity and capabilities (from sysfs or the hidraw ioctls, through our report-descriptor
// parser), timed whole-report reads and writes that another thread can cancel, and decoding of
// input reports into usage lists.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/command_transport.h"
#include "device/report_descriptor.h"

namespace tarnix {

// Where the kernel's records and device nodes are; TARNIX_SYSFS_ROOT and TARNIX_DEV_ROOT
// point the program at a simulator instead.
struct HidRoots {
    std::string sysfs = "/sys";
    std::string dev = "/dev";
    static HidRoots FromEnvironment();
};

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
};

struct HidOpenOptions {
    bool read = false;
    bool write = false;
    bool overlapped = false;  // transfers with timeouts; always so on Linux
    bool exclusive = false;   // no write sharing; Linux offers no sharing modes, so it is advisory
};

class HidDevice final : public CommandTransport {
  public:
    explicit HidDevice(HidRoots roots = HidRoots::FromEnvironment());
    ~HidDevice() override;
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Rebuilds the list of hidraw nodes, in node-number order.
    bool Enumerate();
    std::optional<std::string> NextPath();
    void FreePathList();

    // The identity recorded in sysfs for a node path, read without opening the node.
    std::optional<HidAttributes> SysfsAttributes(const std::string& path) const;
    // The report descriptor recorded in sysfs for a node path, parsed, read without opening the
    // node (sysfs shows it to every user, also where the node may not be opened).
    std::optional<ReportDescriptor> SysfsDescriptor(const std::string& path) const;

    bool Open(const std::string& path, HidOpenOptions options);
    // errno of the last failed open of the node itself (0 when it opened or failed later).
    int LastOpenError() const { return lastOpenError_; }
    // Makes a pending Read or Write return false at once, then closes.
    void Close();
    bool IsOpen() const;

    // One whole report with a timeout in milliseconds (nothing: wait until it comes or the
    // transfer is cancelled). The report ID is in byte 0, 0 for interfaces without report IDs.
    // A transfer that ended never writes into `buffer` afterwards.
    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
              std::optional<int> timeoutMs) override;
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
               std::optional<int> timeoutMs) override;
    // True when the open node reports that its device is gone.
    bool HungUp() const;

    bool ParseInputReport(std::span<const std::uint8_t> report);

    const std::string& Path() const override { return path_; }
    const HidAttributes& Attributes() const { return attributes_; }
    const HidCapabilities& Capabilities() const { return capabilities_; }
    std::span<std::uint8_t> InputReportBuffer() { return inputReport_; }
    const std::vector<InputItem>& InputItems() const { return inputItems_; }

  private:
    enum class Direction { In, Out };
    std::string SysfsFolderOf(const std::string& path) const;
    std::optional<std::vector<std::uint8_t>> DescriptorBytes(int fd, const std::string& path) const;
    bool LoadIdentity(int fd, const std::string& path);
    // Registers a transfer; false (and nothing registered) when closed.
    bool BeginTransfer(int& fd);
    void EndTransfer();
    // Waits for the node to be ready or the cancel signal; false on cancel, timeout or hang-up.
    bool WaitReady(int fd, Direction direction, std::optional<int> timeoutMs) const;

    HidRoots roots_;
    std::vector<std::string> pathList_;
    bool hasPathList_ = false;
    std::size_t cursor_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int fd_ = -1;
    int cancelFd_ = -1;  // eventfd: the cancel signal
    int activeTransfers_ = 0;
    int lastOpenError_ = 0;

    std::string path_;
    HidAttributes attributes_;
    std::optional<ReportDescriptor> descriptor_;
    HidCapabilities capabilities_;
    std::vector<std::uint8_t> inputReport_;
    std::vector<InputItem> inputItems_;
};

}  // namespace tarnix
