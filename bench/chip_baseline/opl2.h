// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// The OPL2 (YM3812) FM synthesis chip, emulated as a device on the host
// port bus at 0x388 (address latch and status) and 0x389 (data). It keeps
// the whole register file and produces the chip's output at its own rate,
// 3,579,545 Hz / 72 (about 49,716 samples a second), as signed 16-bit mono.
//
// Time: every port access carries the bus time in master-crystal cycles,
// and one chip sample lasts host::OPL_SAMPLE_CYCLES of them. Before an
// access takes effect the chip renders every sample due before it into an
// output queue, so a register write changes the sound from the exact
// sample on which it lands and the timers count in step with the output.
#ifndef CHIP_BASELINE_OPL2_H
#define CHIP_BASELINE_OPL2_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/chip_baseline/chip_timers.h"
#include "bench/chip_baseline/operator_state.h"
#include "bench/chip_baseline/operator_tables.h"
#include "bench/chip_baseline/baseline_bus.h"

namespace opl2_baseline {

// Output rate of the chip, in samples per second (as a fraction).
inline constexpr uint64_t CHIP_BASELINE_CLOCK_HZ = 3579545;
inline constexpr unsigned CLOCKS_PER_SAMPLE = 72;
inline constexpr double SAMPLE_RATE =
    static_cast<double>(CHIP_BASELINE_CLOCK_HZ) / CLOCKS_PER_SAMPLE;

// The 19-bit phase accumulator sits in the top bits of a 32-bit word.
inline constexpr unsigned PHASE_SHIFT = 13;
// Shift from that word to the 10-bit waveform phase.
inline constexpr unsigned PHASE10_SHIFT = 22;

inline constexpr uint16_t ADDRESS_PORT = 0x388;
inline constexpr uint16_t DATA_PORT = 0x389;

class Chip : public host::PortDevice {
 public:
  // The queue holds up to `queue_capacity` samples rendered by run_until
  // and not yet taken; beyond that the oldest are dropped.
  explicit Chip(size_t queue_capacity = 1 << 16);

  // host::PortDevice
  bool claims(uint16_t port) const override;
  void write(uint16_t port, uint8_t value, uint64_t now) override;
  uint8_t read(uint16_t port, uint64_t now) override;

  // Clears every register, the timers, the envelopes and phases, and the
  // queue, as at power-on. The sample clock goes on from where it is.
  void reset();

  // Direct register access, applied at the current sample.
  void write_register(uint8_t reg, uint8_t value);
  uint8_t register_value(uint8_t reg) const { return regs_[reg]; }
  uint8_t status() const { return timers_.status(); }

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

  // Free-running output: renders the next `n` samples straight into
  // `out`, moving the sample clock on by as many. The queue is untouched.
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
  uint64_t next_sample_time_ = 0;

  std::vector<int16_t> queue_;
  size_t queue_head_ = 0;  // oldest sample
  size_t queue_count_ = 0;
  uint64_t dropped_ = 0;
};

}  // namespace opl2_baseline

#endif
