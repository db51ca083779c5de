// A port device that sits in front of the FM chip on the host bus: every
// access to 0x388/0x389 is passed on to the chip unchanged, and on the way
// the tap keeps what a listener of the bus would see — the address latch,
// a copy of the register file (0x00-0xFF, as last written) and, when
// asked, a log of every register write with its bus time. The VGM writer
// and the timing tests read the log; loop detection compares register
// files.
#ifndef PLATFORM_HOST_AUDIO_REGISTER_TAP_H
#define PLATFORM_HOST_AUDIO_REGISTER_TAP_H

#include <array>
#include <cstdint>
#include <vector>

#include "port_bus.h"

namespace audio {

inline constexpr uint16_t FM_ADDRESS_PORT = 0x388;
inline constexpr uint16_t FM_DATA_PORT = 0x389;

struct RegisterWrite {
  uint64_t when;  // bus time of the data write, master cycles
  uint8_t reg;
  uint8_t value;
};

class RegisterTap : public host::PortDevice {
 public:
  // `chip` receives every access; it may be null (the tap then answers
  // reads as an empty bus does, 0xFF).
  explicit RegisterTap(host::PortDevice* chip) : chip_(chip) {}

  bool claims(uint16_t port) const override { return port == FM_ADDRESS_PORT || port == FM_DATA_PORT; }
  void write(uint16_t port, uint8_t value, uint64_t now) override;
  uint8_t read(uint16_t port, uint64_t now) override;

  // Start or stop keeping the log (off at first); clear_log() empties it.
  void set_logging(bool on) { logging_ = on; }
  void clear_log() { log_.clear(); }
  const std::vector<RegisterWrite>& log() const { return log_; }
  const std::array<uint8_t, 256>& registers() const { return registers_; }

 private:
  host::PortDevice* chip_;
  uint8_t address_ = 0;
  std::array<uint8_t, 256> registers_{};
  bool logging_ = false;
  std::vector<RegisterWrite> log_;
};

}  // namespace audio

#endif
