// The OPL2 (YM3812) FM synthesis chip: registers in, samples out. It
// keeps the whole register file and produces the chip's output at its own
// rate (chip_rate.h) as signed 16-bit mono: the linear sum that the chip
// sends to its DAC, or optionally that sum after the DAC's rounding.
// Time is the chip's own: the samples generated so far; the timers count
// in them. A write takes effect before the next sample generated. Buses,
// ports and queues are the business of whoever attaches the chip to a
// machine.
//
// One sample, in the chip's order (each step as the silicon does it):
//   1. output: every operator sounds at the phase and envelope level it
//      had before this sample's update; the carriers of channels 6 and 7
//      reach the sum one sample late;
//   2. update: key edges are acted on, envelopes step on the envelope
//      timer's chances, phases advance;
//   3. the noise register, tremolo, vibrato, envelope timer and the two
//      interval timers move on.
// State is kept in arrays by operator slot so that the loops over slots
// stay short and skip operators that have fallen silent.
#ifndef CHIP_OPL2_H
#define CHIP_OPL2_H

#include <cstddef>
#include <cstdint>

#include "chip/chip_rate.h"
#include "chip/chip_timers.h"
#include "chip/envelope_generator.h"
#include "chip/operator_tables.h"

namespace chip {

inline constexpr unsigned SLOTS = 18;
inline constexpr unsigned CHANNELS = 9;

enum class EnvelopeStage : uint8_t { attack, decay, sustain, release };

// What tests and tools may see of one operator.
struct OperatorView {
  uint16_t envelope;  // the envelope generator's 9-bit level, 0 loudest
  EnvelopeStage stage;
  uint16_t attenuation;  // envelope with total level, key scaling, tremolo
  uint32_t phase;        // 19-bit phase accumulator
  bool keyed;
};

class Chip {
 public:
  Chip();

  // Power-on: every register 0, every envelope at rest at 511, phases,
  // the envelope timer and the modulation positions at 0, the noise
  // register at its reference state. The sample count goes on.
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

  // Output through the DAC's floating-point rounding (dac.h) instead of
  // the linear sum clamped to 16 bits (off at first).
  void set_dac_rounding(bool on) { dac_rounding_ = on; }

  uint64_t sample_count() const { return sample_count_; }
  OperatorView op(unsigned slot) const;

 private:
  int32_t render_sample();
  // The sum of this sample's outputs; `late` gets what reaches the sum
  // one sample later.
  template <unsigned count>
  int32_t output_melodic(int32_t& late);
  int32_t output_rhythm(int32_t& late);
  void update_envelopes(const EnvelopeChances& now, const EnvelopeChances& before);
  uint32_t stepping_slots(const EnvelopeChances& c) const;
  void step_envelope(unsigned s, const EnvelopeChances& c);
  void advance_modulation();

  void write_operator(uint8_t base, unsigned slot, uint8_t value);
  void write_channel(uint8_t base, unsigned ch, uint8_t value);
  void apply_channel(unsigned slot);
  void apply_feedback(unsigned ch);
  void update_rates(unsigned slot);
  void update_offset(unsigned slot);
  void update_increment(unsigned slot);
  void update_rhythm_keys();
  // After anything that may change how an operator sounds or when its
  // envelope moves: its output level and mute, and its place in the
  // envelope schedule.
  void refresh(unsigned slot);
  void refresh_level(unsigned slot);

  // Operator output at a 10-bit phase, as it modulates; and as it adds
  // to the sum, where an operator that is off (at 504 or more, outside
  // its attack and not being keyed on) adds nothing.
  int op_out(unsigned s, unsigned phase10) const {
    const unsigned w = tables_->wave_entry[wave_[s] + (phase10 & 0x3FF)];
    const unsigned l = (w & 0x7FFF) + level_[s];
    // Negative halves are the one's complement of the magnitude.
    return tables_->exp_shifted[l] ^ -static_cast<int>(w >> 15);
  }
  // The same for an operator so attenuated that its magnitude is 0
  // whatever its phase: only the sign is left.
  bool quiet(unsigned s) const { return level_[s] >= (SILENT_LEVEL << ENVELOPE_SHIFT); }
  int sign_out(unsigned s, unsigned phase10) const {
    return -static_cast<int>(tables_->wave_entry[wave_[s] + (phase10 & 0x3FF)] >> 15);
  }
  int mod_out(unsigned s, unsigned phase10) const {
    return quiet(s) ? sign_out(s, phase10) : op_out(s, phase10);
  }
  // The feedback term of channel `ch`'s modulator: the sum of its last two
  // outputs, scaled so that feedback 1 deviates the phase by pi/16 and 7
  // by 4 pi.
  int feedback_term(unsigned ch) const {
    return ((fb_out1_[ch] + fb_out2_[ch]) >> fb_shift_[ch]) & fb_mask_[ch];
  }
  void set_feedback_seen(unsigned ch, unsigned fb) {
    fb_shift_[ch] = static_cast<uint8_t>(fb ? 9 - fb : 0);
    fb_mask_[ch] = fb ? -1 : 0;
  }
  int heard(unsigned s, int out) const { return out & heard_[s]; }

  const OperatorTables* tables_;
  uint8_t regs_[256] = {};
  uint8_t address_ = 0;
  ChipTimers timers_;
  bool dac_rounding_ = false;

  // Chip-wide state.
  bool wave_select_ = false;
  bool note_select_ = false;
  bool rhythm_ = false;
  bool tremolo_deep_ = false;
  bool vibrato_deep_ = false;
  uint8_t rhythm_keys_ = 0;
  uint32_t noise_ = 0;
  uint64_t noise_behind_ = 0;  // samples the noise register is owed while rhythm mode is off
  unsigned tremolo_pos_ = 0;
  unsigned tremolo_ = 0;  // attenuation of the current tremolo position
  unsigned vibrato_pos_ = 0;
  uint32_t eg_timer_ = 0;                     // 18-bit envelope timer
  EnvelopeChances last_chances_{0, 0, true};  // the previous sample's
  uint64_t sample_count_ = 0;
  uint64_t samples_since_reset_ = 0;
  int32_t late_ = 0;  // channels 6 and 7 carriers of the previous sample
  uint32_t hihat_phase_prev_ = 0;

  // Channel registers, as written and as the delayed operators see them.
  uint16_t ch_fnum_[CHANNELS] = {};
  uint8_t ch_block_[CHANNELS] = {};
  bool ch_key_[CHANNELS] = {};
  uint8_t ch_feedback_[CHANNELS] = {};
  bool ch_additive_[CHANNELS] = {};
  uint8_t fb_shift_[CHANNELS] = {};  // the feedback field as the modulator sees it
  int32_t fb_mask_[CHANNELS] = {};
  int32_t fb_out1_[CHANNELS] = {};  // the modulator's last two outputs
  int32_t fb_out2_[CHANNELS] = {};
  uint32_t pending_ = 0;  // slots that take the channel registers next sample
  bool feedback_pending_ = false;

  // Operators, by slot.
  uint8_t reg_character_[SLOTS] = {};
  uint8_t reg_level_[SLOTS] = {};
  uint8_t reg_attack_decay_[SLOTS] = {};
  uint8_t reg_sustain_release_[SLOTS] = {};
  uint8_t reg_wave_[SLOTS] = {};
  uint16_t fnum_[SLOTS] = {};  // the channel's F-number and block as this slot sees them
  uint8_t block_[SLOTS] = {};
  bool key_channel_[SLOTS] = {};
  bool key_rhythm_[SLOTS] = {};
  bool keyed_[SLOTS] = {};  // key state as last acted on

  uint32_t phase_[SLOTS] = {};
  uint32_t increment_[SLOTS] = {};
  uint16_t envelope_[SLOTS] = {};
  EnvelopeStage stage_[SLOTS] = {};
  uint8_t rate_attack_[SLOTS] = {};
  uint8_t rate_decay_[SLOTS] = {};
  uint8_t rate_release_[SLOTS] = {};
  uint8_t sustain_[SLOTS] = {};  // envelope / 16 at which the decay ends
  bool sustaining_[SLOTS] = {};
  bool tremolo_on_[SLOTS] = {};
  bool vibrato_on_[SLOTS] = {};
  uint8_t multiple_x2_[SLOTS] = {};
  uint16_t offset_[SLOTS] = {};  // total level and key-scale level, envelope steps
  uint16_t wave_[SLOTS] = {};    // offset of the waveform in the wave tables
  uint32_t level_[SLOTS] = {};   // attenuation in log units: envelope and levels, << 3
  int32_t heard_[SLOTS] = {};    // -1 when the operator adds to the sum, else 0

  // The envelope schedule: the effective rate of each slot's current
  // stage (0 for an envelope at rest); for each value of the timer's
  // lowest set bit + 1, the slots whose rate below 48 steps on it; the
  // slots whose rate is 48 or more; and those that must be visited
  // whatever the chances (a key edge to act on, or a stage about to end).
  uint8_t rate_[SLOTS] = {};
  uint32_t slots_by_chance_[19] = {};
  uint32_t fast_slots_ = 0;
  uint32_t check_slots_ = 0;
};

}  // namespace chip

#endif
