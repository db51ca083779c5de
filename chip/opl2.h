// The OPL2 (YM3812) FM synthesis chip: registers in, samples out. It
// keeps the whole register file and produces the chip's output at its own
// rate (chip_rate.h) as signed 16-bit mono: the linear sum that the chip
// sends to its DAC, or optionally that sum after the DAC's rounding.
// Time is the chip's own: the samples generated so far; the timers count
// in them. A write takes effect before the next sample generated, apart
// from what some slots take a sample late. Buses, ports and queues are
// the business of whoever attaches the chip to a machine.
//
// One sample, in the chip's order (opl2_sample.cpp):
//   1. output: every operator sounds at the phase and envelope level it
//      had before this sample's update;
//   2. update: key edges are acted on, envelopes step on the envelope
//      timer's chances, phases advance;
//   3. what reaches some slots a sample late is taken; the noise register,
//      tremolo, vibrato, envelope timer and the two interval timers move on.
// Register writes and what they decode to are in opl2.cpp. State is kept
// in arrays by slot, so that the loops over slots stay short and skip
// operators that have fallen silent.
#ifndef CHIP_OPL2_H
#define CHIP_OPL2_H

#include <cstddef>
#include <cstdint>

#include "chip/chip_rate.h"
#include "chip/chip_timers.h"
#include "chip/envelope_generator.h"
#include "chip/envelope_schedule.h"
#include "chip/operator_tables.h"
#include "chip/slots.h"

namespace chip {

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
  // Status byte: interrupt request, timer 1 and timer 2 flags.
  uint8_t read_status() const { return timers_.status(); }

  // Both at once, applied before the next sample.
  void write_register(uint8_t reg, uint8_t value);
  uint8_t register_value(uint8_t reg) const { return regs_[reg]; }

  // Renders the next `n` samples into `out`.
  void generate(int16_t* out, size_t n);

  // Output through the DAC's floating-point rounding (dac.h) instead of
  // the linear sum clamped to 16 bits (off at first).
  void set_dac_rounding(bool on) { dac_rounding_ = on; }

  OperatorView op(unsigned slot) const;

  // Voices, as the chip's outputs that add to its sum: channels 0-8, or in
  // rhythm mode channels 0-5, then the bass drum (6), snare drum (7),
  // tom-tom (8), top cymbal (9) and hi-hat (10).
  static constexpr unsigned VOICES = 11;
  // A muted voice is left out of the sum, its registers and sound
  // untouched (a bit per voice; 0, at first, mutes none).
  void set_muted_voices(uint16_t mask);
  uint16_t muted_voices() const { return voices_.muted; }
  // Meters: with them on, each voice's largest output magnitude, muted or
  // not, at its weight in the sum, is kept until take_voice_peaks hands
  // it over and starts again from 0 (off at first).
  void set_voice_meters(bool on);
  void take_voice_peaks(uint16_t peaks[VOICES]);

 private:
  // ---- register writes and decoding (opl2.cpp) ----
  void write_operator(uint8_t base, unsigned slot, uint8_t value);
  void write_channel(uint8_t base, unsigned ch, uint8_t value);
  void write_rhythm(uint8_t value);
  void write_test(uint8_t bits);
  // Everything slot `s` decodes from its registers, the channel as it
  // sees it and the mode bits; then its phase increment and its place.
  void decode_operator(unsigned s);
  // Channel `ch`'s feedback and connection from register 0xC0 as it sees it.
  void decode_channel(unsigned ch);
  // The channel registers as slot `s` sees them, from the register file.
  void take_channel_view(unsigned s);
  // The key of every slot from its channel, the drums and composite sine
  // mode; slots whose key changed are placed again.
  void update_keys();
  // After a sample: what some slots and channels take a sample late.
  void take_late_writes();

  // ---- one sample (opl2_sample.cpp) ----
  // This sample's outputs: what enters the sum now, and what reaches it a
  // sample later (returned in registers, not through memory).
  struct Outputs {
    int32_t now;
    int32_t late;
  };
  // With `voices`, each voice's share is metered and muted voices left out.
  template <unsigned count, bool voices>
  Outputs output_melodic();
  template <bool voices>
  Outputs output_rhythm();
  template <bool voices>
  int32_t render_sample_as();
  template <bool voices>
  void generate_as(int16_t* out, size_t n);
  void meter(unsigned v, int32_t out) {
    const uint32_t magnitude = static_cast<uint32_t>(out < 0 ? -out : out);
    if (magnitude > voices_.peak[v]) voices_.peak[v] = magnitude;
  }
  void update_envelopes(EnvelopeChances now, EnvelopeChances before);
  void step_envelope(unsigned s, EnvelopeChances c);
  void advance_modulation();
  // Test bits 2, 3 and 7, after the phases advance (with the writes taken
  // late, so that the sample loop has no trace of them).
  void apply_test_bits();
  void set_tremolo_depth();
  void end_sample();
  // After anything that may change how slot `s` sounds or when its
  // envelope moves: its output level and mute, and its place in the
  // envelope schedule.
  void place(unsigned s);
  void update_level(unsigned s);
  void update_increment(unsigned s);
  unsigned tremolo_of(unsigned s) const {
    return s == LEADING_SLOT ? lfo_.lead_tremolo : lfo_.tremolo;
  }

  // Operator output at a 10-bit phase. An operator so attenuated that its
  // magnitude is 0 whatever its phase gives only its sign (0 or -1).
  int op_out(unsigned s, unsigned phase10) const {
    return tables_->exp_signed[decoded_.wave[s][phase10 & 0x3FF] + live_.level[s]];
  }
  // The same as it modulates: an operator so attenuated that its magnitude
  // is 0 whatever its phase gives its sign without the exponent stage.
  int mod_out(unsigned s, unsigned phase10) const {
    const unsigned w = decoded_.wave[s][phase10 & 0x3FF];
    return live_.level[s] >= (SILENT_LEVEL << ENVELOPE_SHIFT)
               ? -static_cast<int>(w >> WAVE_NEGATIVE_SHIFT)
               : tables_->exp_signed[w + live_.level[s]];
  }
  // The feedback term of channel `ch`'s modulator: the sum of its last two
  // outputs, scaled so that feedback 1 deviates the phase by pi/16 and 7
  // by 4 pi.
  int feedback_term(unsigned ch) const {
    return ((chan_.out1[ch] + chan_.out2[ch]) * chan_.fb_weight[ch]) >> 9;
  }
  // An operator's output as it adds to the sum: nothing from an operator
  // that is off (at 504 or more, outside its attack and not being keyed on).
  int heard(unsigned s, int out) const { return out & live_.heard[s]; }

  const OperatorTables* tables_;
  uint8_t regs_[256] = {};
  uint8_t address_ = 0;
  ChipTimers timers_;
  bool dac_rounding_ = false;

  // The mode bits of registers 0x01, 0x08 and 0xBD, decoded.
  struct Modes {
    bool wave_select = false;
    bool note_select = false;
    bool composite_sine = false;
    bool rhythm = false;
    bool tremolo_deep = false;
    bool vibrato_deep = false;
    uint8_t drums = 0;  // the five drum key bits
    uint8_t test = 0;   // the test bits of register 0x01
    // Work for every sample: test bit 2, 3 or 7 set, or the leading slot
    // still to catch up with the tremolo and vibrato positions they set.
    bool test_per_sample = false;
    bool noise_runs = false;  // rhythm mode or test bit 7: the noise register moves on
    uint32_t noise_fill = 0;  // test bit 7: the bits of a sample shifted in as ones
  } mode_;

  // What the slots hold of registers they take late or keep: the channel
  // registers as each slot sees them, and the waveform it holds.
  struct ChannelView {
    uint16_t fnum;
    uint8_t block;
    bool key;
  };
  struct Latches {
    ChannelView view[SLOTS] = {};
    uint8_t wave[SLOTS] = {};
    // Register 0xC0 as each channel's feedback and its connection see it.
    uint8_t feedback[CHANNELS] = {};
    uint8_t connection[CHANNELS] = {};
  } latch_;

  // Decoded by decode_operator and nothing else, by slot.
  struct OperatorSettings {
    uint8_t rate_attack[SLOTS] = {};  // effective rates, key scaling included
    uint8_t rate_decay[SLOTS] = {};
    uint8_t rate_release[SLOTS] = {};
    uint8_t sustain[SLOTS] = {};  // envelope / 16 at which the decay ends
    bool sustaining[SLOTS] = {};
    bool tremolo[SLOTS] = {};
    bool vibrato[SLOTS] = {};
    uint8_t multiple_x2[SLOTS] = {};
    uint16_t offset[SLOTS] = {};       // total level and key-scale level, envelope steps
    const uint16_t* wave[SLOTS] = {};  // the waveform in the wave tables
  } decoded_;

  // The operators as they run, by slot.
  struct LiveOperators {
    alignas(32) uint32_t phase[SLOTS] = {};
    alignas(32) uint32_t increment[SLOTS] = {};  // with vibrato
    uint16_t envelope[SLOTS] = {};
    EnvelopeStage stage[SLOTS] = {};
    uint32_t level[SLOTS] = {};  // attenuation in log units: envelope, offset, tremolo, << 3
    int32_t heard[SLOTS] = {};   // -1 when the operator adds to the sum, else 0
    uint32_t keyed = 0;          // key state as last acted on, a bit per slot
  } live_;

  // The key of each slot, a bit per slot, and where it comes from.
  struct Keys {
    uint32_t channel = 0;  // register 0xB0 as the slots see it
    uint32_t drums = 0;    // rhythm mode's key bits
    uint32_t csm = 0;      // composite sine mode
    uint32_t all = 0;
  } keys_;

  // Channels: decoded by decode_channel, and the modulator's last two
  // outputs.
  struct Channels {
    int32_t fb_weight[CHANNELS] = {};  // 2^feedback, or 0 for none
    bool additive[CHANNELS] = {};
    int32_t out1[CHANNELS] = {};
    int32_t out2[CHANNELS] = {};
  } chan_;

  // Tremolo and vibrato, as most slots and as the leading slot see them.
  struct Modulation {
    unsigned tremolo_pos = 0;
    unsigned tremolo = 0;  // attenuation at the tremolo position and depth
    unsigned vibrato_pos = 0;
    unsigned lead_tremolo_pos = 0;
    unsigned lead_tremolo = 0;
    unsigned lead_vibrato_pos = 0;
    bool lead_behind = false;  // the leading slot's positions are the previous sample's
  } lfo_;

  // Across samples: what the sum gets a sample late, the leading slot's
  // phase input, the hi-hat's phase as the cymbal sees it.
  int32_t late_ = 0;
  int32_t lead_input_ = 0;
  uint32_t hihat_phase_prev_ = 0;

  // Writes that reach some slots a sample late, taken after the sample.
  struct LateWrites {
    uint32_t views = 0;        // slots that take the channel registers
    uint16_t channels = 0;     // channels that take register 0xC0
    bool lead_rhythm = false;  // rhythm mode as the leading slot's key sees it
    bool csm_pulse = false;    // timer 1 loads its preset in this sample
    bool lead_csm = false;     // the leading slot's share of the last one
    bool pending = false;
  } late_writes_;

  uint32_t noise_;
  uint64_t noise_behind_ = 0;  // samples the noise register is owed while rhythm mode is off
  uint32_t eg_timer_ = 0;      // 18-bit envelope timer
  EnvelopeChances last_chances_ = envelope_chances(0, true);  // the previous sample's
  EnvelopeSchedule schedule_;
  uint64_t sample_count_ = 0;
  // The samples that time tremolo and vibrato: since reset, or since the
  // last that test bit 7 held them in.
  uint64_t lfo_clock_ = 0;

  // Muting and meters: `active` while either is in use.
  struct Voices {
    uint16_t muted = 0;
    bool meters = false;
    bool active = false;
    uint32_t peak[VOICES] = {};
  } voices_;
};

}  // namespace chip

#endif
