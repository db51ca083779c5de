// The OPL2 on the host's port bus: decodes the address port (0x388,
// status on reads) and the data port (0x389, write-only), turns the bus's
// master-crystal time into chip samples and renders the chip up to each
// access, so a register write changes the sound from the exact sample on
// which it lands and the timers count in step with the output. The
// samples wait in an output queue until taken.
//
// It also keeps what a listener of the bus would see of the chip: the
// register file as last written and, when asked, a log of the register
// writes with their bus time (the register stream of a rendering).
#ifndef PLATFORM_HOST_OPL2_PORT_H
#define PLATFORM_HOST_OPL2_PORT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chip/opl2.h"
#include "platform/host/port_bus.h"
#include "platform/host/register_write.h"

namespace host {

// Master cycles per chip sample: the chip's clock is the master crystal
// divided by 4, and a sample takes 72 of its clocks.
inline constexpr uint64_t OPL_SAMPLE_CYCLES = 4 * chip::CLOCKS_PER_SAMPLE;
static_assert(MASTER_HZ == 4 * chip::CHIP_CLOCK_HZ, "the chip's clock is the crystal / 4");

class Opl2Port final : public PortDevice {
 public:
  // Without sound the chip is left out: writes reach the register file
  // and the log only, and reads see an empty bus (for when only the
  // register stream matters). The queue holds up to `queue_capacity`
  // samples not yet taken; beyond that the oldest are dropped.
  explicit Opl2Port(bool sounding = true, size_t queue_capacity = 1 << 16);

  bool claims(uint16_t port) const override;
  void write(uint16_t port, uint8_t value, uint64_t now) override;
  uint8_t read(uint16_t port, uint64_t now) override;

  // Renders into the queue every sample due before `when` (master cycles).
  void run_until(uint64_t when);
  // Moves the sample clock to `when` without rendering, for a chip that
  // joins a bus whose time has already run on.
  void set_time(uint64_t when) { next_sample_time_ = when; }
  // Bus time at which the next sample falls due.
  uint64_t next_sample_time() const { return next_sample_time_; }
  // Drains up to `max` queued samples into `out`; returns how many.
  size_t take(int16_t* out, size_t max);
  size_t queued() const { return queue_count_; }
  // Samples lost because the queue was full.
  uint64_t dropped() const { return dropped_; }
  // Samples rendered since construction.
  uint64_t rendered() const { return rendered_; }

  // Power-on: the chip reset, the queue emptied, the register file
  // cleared. The sample clock goes on from where it is.
  void reset();

  const chip::Chip& chip() const { return chip_; }
  // The chip's output through its DAC's rounding instead of the linear sum.
  void set_dac_rounding(bool on) { chip_.set_dac_rounding(on); }
  // The chip's voices left out of its sum, a bit per voice (chip/opl2.h).
  void set_muted_voices(uint16_t mask) { chip_.set_muted_voices(mask); }
  // Each voice's loudest output since the last take, while the meters
  // are on (chip/opl2.h).
  void set_voice_meters(bool on) { chip_.set_voice_meters(on); }
  void take_voice_peaks(uint16_t peaks[chip::Chip::VOICES]) { chip_.take_voice_peaks(peaks); }
  bool sounding() const { return sounding_; }

  // Registers 0x00-0xFF as last written (0 before any write).
  const std::array<uint8_t, 256>& registers() const { return registers_; }
  // The log of register writes: off at first.
  void keep_register_writes(bool keep) { keep_register_writes_ = keep; }
  const std::vector<RegisterWrite>& register_writes() const { return register_writes_; }
  void clear_register_writes() { register_writes_.clear(); }

 private:
  chip::Chip chip_;
  bool sounding_;
  uint8_t address_ = 0;
  std::array<uint8_t, 256> registers_{};
  bool keep_register_writes_ = false;
  std::vector<RegisterWrite> register_writes_;

  uint64_t next_sample_time_ = 0;
  uint64_t rendered_ = 0;
  std::vector<int16_t> queue_;
  size_t queue_head_ = 0;  // oldest sample
  size_t queue_count_ = 0;
  uint64_t dropped_ = 0;
};

}  // namespace host

#endif
