// The OPL2 (YM3812) FM synthesis chip: registers in, samples out. It
// keeps the whole register file and produces the chip's output at its own
// rate (chip_rate.h) as signed 16-bit mono. Time is the chip's own: the
// samples generated so far; the timers count in them. A write takes
// effect before the next sample generated. Buses, ports and queues are
// the business of whoever attaches the chip to a machine.
#ifndef CHIP_OPL2_H
#define CHIP_OPL2_H

#include <cstddef>
#include <cstdint>

#include "chip_rate.h"
#include "chip_timers.h"
#include "operator_state.h"
#include "operator_tables.h"

namespace opl2 {

// The 19-bit phase accumulator sits in the top bits of a 32-bit word.
inline constexpr unsigned PHASE_SHIFT = 13;
// Shift from that word to the 10-bit waveform phase.
inline constexpr unsigned PHASE10_SHIFT = 22;

class Chip {
 public:
  Chip();

  // Clears every register, the timers, the envelopes and phases, as at
  // power-on. The sample count goes on from where it is.
  void reset();

  // The chip's two-byte interface: an address write selects the register
  // that the next data writes go to (the address latch keeps it).
  void write_address(uint8_t reg) { address_ = reg; }
  void write_data(uint8_t value) { write_register(address_, value); }
  uint8_t read_status() const { return timers_.status(); }

  // Both at once, applied before the next sample.
  void write_register(uint8_t reg, uint8_t value);
  uint8_t register_value(uint8_t reg) const { return regs_[reg]; }
  uint8_t status() const { return timers_.status(); }

  // Renders the next `n` samples into `out`.
  void generate(int16_t* out, size_t n);

  // Samples rendered since construction.
  uint64_t sample_count() const { return sample_count_; }

  // Read-only views for tests and tools.
  const OperatorState& op(unsigned slot) const { return ops_[slot]; }
  const ChannelState& channel(unsigned ch) const { return channels_[ch]; }

 private:
  int16_t render_sample();
  void update_operator(unsigned slot);
  void update_channel_operators(unsigned ch);
  void update_keys();
  void update_vibrato();
  uint32_t current_increment(unsigned slot) const;
  void update_level(unsigned slot);
  void update_tremolo();
  void write_operator_register(uint8_t base, unsigned slot, uint8_t value);
  template <unsigned count>
  int32_t melodic_channels();
  int32_t rhythm_channels();

  // The output state of operator `slot`; out_ holds it in channel order,
  // modulator then carrier, for the sample loop.
  OperatorOutputState& out_of(unsigned slot) {
    return out_[2 * channel_of_slot(slot) + (slot_is_carrier(slot) ? 1 : 0)];
  }
  const OperatorOutputState& out_of(unsigned slot) const {
    return out_[2 * channel_of_slot(slot) + (slot_is_carrier(slot) ? 1 : 0)];
  }
  // Output of operator `slot` at a 10-bit phase.
  int out_at(unsigned slot, unsigned phase) const {
    const unsigned i = out_of(slot).wave + (phase & 0x3FF);
    return operator_value(tables_.exp_out, tables_.wave[i], tables_.wave_sign[i],
                          out_of(slot).level);
  }
  // 10-bit phase of operator `slot`.
  unsigned phase10(unsigned slot) const { return out_of(slot).phase >> PHASE10_SHIFT; }
  // The feedback term of a modulator: the sum of its last two outputs,
  // scaled so that feedback 1 deviates the phase by pi/16 and 7 by 4 pi.
  static int feedback_term(const ChannelState& c) {
    return c.feedback ? (c.out_prev + c.out_last) >> (9 - c.feedback) : 0;
  }

  const OperatorTables& tables_;
  uint8_t regs_[256] = {};
  uint8_t address_ = 0;
  OperatorState ops_[18];
  OperatorOutputState out_[18];
  ChannelState channels_[9];
  ChipTimers timers_;

  bool wave_select_ = false;
  bool note_select_ = false;
  bool rhythm_ = false;
  bool tremolo_deep_ = false;
  bool vibrato_deep_ = false;
  uint8_t rhythm_keys_ = 0;

  uint32_t noise_ = 1;  // 23-bit noise shift register
  unsigned tremolo_pos_ = 0;
  unsigned vibrato_pos_ = 0;
  unsigned tremolo_ = 0;  // current tremolo attenuation, in envelope steps
  uint32_t envelopes_moving_ = 0;  // bit per slot whose envelope is not at rest
  uint64_t sample_count_ = 0;
};

}  // namespace opl2

#endif
