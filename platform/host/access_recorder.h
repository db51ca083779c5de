// A port device that logs every access to the ports it claims, in order,
// with the bus time of each. Reads of the OPL2 status port can be scripted
// (a queue of values, then a function of time, then a fixed value), so
// chip detection can be played through without a chip. With a device to
// forward to, it is a tap: accesses go on to that device and unscripted
// reads come from it. It also keeps what a listener of the bus would see
// of the chip: its register file, as last written.
#ifndef PLATFORM_HOST_ACCESS_RECORDER_H
#define PLATFORM_HOST_ACCESS_RECORDER_H

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/host/port_bus.h"
#include "platform/host/register_write.h"
#include "platform/platform.h"

namespace host {

struct PortAccess {
  uint64_t time;
  uint16_t port;
  uint8_t value;
  bool write;
  bool operator==(const PortAccess&) const = default;
};

class AccessRecorder final : public PortDevice {
 public:
  explicit AccessRecorder(std::vector<uint16_t> ports = {OPL_ADDRESS_PORT, OPL_DATA_PORT},
                          PortDevice* forward = nullptr);

  bool claims(uint16_t port) const override;
  void write(uint16_t port, uint8_t value, uint64_t now) override;
  uint8_t read(uint16_t port, uint64_t now) override;

  // Status reads: queued values first, one per read; then the function;
  // then the forward device; then the fixed value (0 unless set).
  void queue_status(std::initializer_list<uint8_t> values);
  void set_status_function(std::function<uint8_t(uint64_t now)> status);
  void set_status(uint8_t value);

  // Keeping every access can be switched off when only register writes
  // matter, and keeping those too when only the register file matters
  // (a player that runs for ever must not grow a log); both are kept at
  // first.
  void keep_accesses(bool keep);
  void keep_register_writes(bool keep);
  // Called for each register write as it happens.
  void on_register_write(std::function<void(const RegisterWrite&)> callback);

  const std::vector<PortAccess>& accesses() const { return accesses_; }
  const std::vector<RegisterWrite>& register_writes() const { return register_writes_; }
  // Registers 0x00-0xFF as last written (0 before any write).
  const std::array<uint8_t, 256>& registers() const { return registers_; }
  void clear();

 private:
  std::vector<uint16_t> ports_;
  PortDevice* forward_;
  std::deque<uint8_t> status_queue_;
  std::function<uint8_t(uint64_t)> status_function_;
  uint8_t status_ = 0;
  bool keep_accesses_ = true;
  bool keep_register_writes_ = true;
  std::function<void(const RegisterWrite&)> on_register_write_;
  uint8_t address_ = 0;
  std::array<uint8_t, 256> registers_{};
  std::vector<PortAccess> accesses_;
  std::vector<RegisterWrite> register_writes_;
};

}  // namespace host

#endif
