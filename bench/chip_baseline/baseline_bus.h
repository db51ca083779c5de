// What the frozen baseline core needs of the host bus it was written for:
// the device interface and the bus time of one chip sample. Nothing else
// of the host platform is used, so the copy builds on its own.
#ifndef CHIP_BASELINE_BASELINE_BUS_H
#define CHIP_BASELINE_BASELINE_BUS_H

#include <cstdint>

namespace opl2_baseline::host {

inline constexpr uint64_t OPL_SAMPLE_CYCLES = 288;

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool claims(uint16_t port) const = 0;
  virtual void write(uint16_t port, uint8_t value, uint64_t now) = 0;
  virtual uint8_t read(uint16_t port, uint64_t now) = 0;
};

}  // namespace opl2_baseline::host

#endif
