// How the simulated keyboard reaches programs: either as hidraw nodes and sysfs records served
// under a folder of our own (FUSE), or as real HID devices that the kernel's uhid driver turns
// into real hidraw nodes. The simulator drives both through this interface.
//
// Locking: one mutex, owned by the simulator, guards the transport and whatever the listener
// touches. The methods marked "lock held" expect the caller to hold it; the transport takes it
// itself before calling the listener.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "firmware/hid_interfaces.h"
#include "firmware/report.h"

namespace tarnix_sim {

class TransportListener {
  public:
    virtual ~TransportListener() = default;
    // A report with ID 4 written to the command interface, padded to 64 bytes. Lock held.
    virtual void OnCommandReport(const Report& report) = 0;
    // The transport failed from outside (its mount or its uhid file went away). Lock not held.
    virtual void OnTransportLost() = 0;
};

class KeyboardTransport {
  public:
    virtual ~KeyboardTransport() = default;

    // Gets ready to serve (mounts, opens /dev/uhid) with the keyboard still absent.
    virtual bool Start(std::string& why) = 0;
    // Takes the keyboard away, stops serving and removes what Start made. Lock not held.
    virtual void Shutdown() = 0;
    // Lock held. true: the keyboard's three interfaces appear; false: they vanish, and files
    // opened on them stay dead for good.
    virtual bool SetPresent(bool present, std::string& why) = 0;
    // Lock held. One input report from the keyboard on one interface.
    virtual void DeliverInput(HidInterface which, std::span<const std::uint8_t> report) = 0;
};

}  // namespace tarnix_sim
