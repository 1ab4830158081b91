// The byte-wide port device behind CZOL_Net's parallel-port calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ctrl_zol {

class ParallelDevice {
  public:
    virtual ~ParallelDevice() = default;
    // Reads the register at I/O address `port`; false when the device has no such register.
    virtual bool ReadPort(uint16_t port, uint8_t& value) = 0;
    // Writes the register at I/O address `port`; false when the device refuses.
    virtual bool WritePort(uint16_t port, uint8_t value) = 0;
    // Releases the device; false when that fails. Later calls fail.
    virtual bool Close() = 0;
};

using ParallelDeviceOpener = std::function<std::shared_ptr<ParallelDevice>()>;

// The Linux parallel port through ppdev (`path` such as "/dev/parport0"); null when it cannot be
// opened and claimed.
std::shared_ptr<ParallelDevice> OpenPpdevParallel(const std::string& path);

// The device CZOL_Net::OpenParallel opens: env QUILLON_PARPORT or "/dev/parport0" through ppdev,
// unless an opener was installed (tests install a fake). An empty opener restores the default.
void SetParallelDeviceOpener(ParallelDeviceOpener opener);
std::shared_ptr<ParallelDevice> OpenParallelDevice();

} // namespace ctrl_zol
