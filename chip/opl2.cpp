// The OPL2 chip: the register file, key handling and the per-sample loop.
#include "chip/opl2.h"

#include <initializer_list>

#include "chip/dac.h"
#include "chip/envelope_generator.h"
#include "chip/opl2_registers.h"
#include "chip/phase_generator.h"
#include "chip/rhythm.h"

namespace chip {
namespace {

// The 19-bit phase accumulator sits in the top bits of a 32-bit word, so
// it wraps by itself; its top 10 bits address the wave.
constexpr unsigned PHASE_SHIFT = 13;
constexpr unsigned PHASE10_SHIFT = 22;

// Tremolo: a triangle over 210 positions, one every 64 samples (about
// 3.7 Hz), peaking at 105; shifted down by 2 (up to 26 steps, 4.8 dB) or
// by 4 (up to 6 steps, about 1 dB). The position moves on sample 64k + 1.
constexpr unsigned TREMOLO_POSITIONS = 210;
constexpr unsigned TREMOLO_STEP_SAMPLES = 64;

// Channel -> its modulator and carrier slots.
constexpr uint8_t MODULATOR_SLOT[CHANNELS] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
constexpr uint8_t CARRIER_SLOT[CHANNELS] = {3, 4, 5, 9, 10, 11, 15, 16, 17};

// Slots that see a channel's F-number, block and key one sample after the
// others: the modulators of channels 0-2 and the carrier of channel 8.
constexpr uint32_t LATE_CHANNEL_SLOTS = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 17);
// Channels whose modulator sees a new feedback field one sample late.
constexpr unsigned LATE_FEEDBACK_CHANNELS = 6;

// For each effective rate below 48, the values of (index of T's lowest
// set bit) + 1 on whose even samples it steps (a bit each): 12 - rate / 4,
// then 13 - rate / 4 with rate bit 1 set and 14 - rate / 4 with bit 0.
struct ChanceTable {
  uint32_t of_rate[64];
};

constexpr ChanceTable make_chance_table() {
  ChanceTable t{};
  for (unsigned r = 4; r < 48; ++r) {
    const unsigned hi = r >> 2;
    t.of_rate[r] = 1u << (12 - hi);
    if (r & 2) t.of_rate[r] |= 1u << (13 - hi);
    if (r & 1) t.of_rate[r] |= 1u << (14 - hi);
  }
  return t;
}

constexpr ChanceTable CHANCES = make_chance_table();

// From this envelope level on, outside the attack, an operator is off:
// its level drops to the maximum and it adds nothing to the sum.
constexpr unsigned ENVELOPE_OFF = 504;

// Slots of rhythm mode: bass drum 12 and 15, hi-hat 13, tom-tom 14,
// snare drum 16, top cymbal 17.
constexpr unsigned BD_MOD = 12, HIHAT = 13, TOM = 14, BD_CAR = 15, SNARE = 16, CYMBAL = 17;

int16_t clamp16(int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

}  // namespace

Chip::Chip() : tables_(&operator_tables()), noise_(NOISE_AT_RESET) {
  for (unsigned s = 0; s < SLOTS; ++s) {
    envelope_[s] = ENVELOPE_MAX;
    stage_[s] = EnvelopeStage::release;
    multiple_x2_[s] = MULTIPLE_X2[0];
    update_increment(s);
    refresh(s);
  }
}

void Chip::reset() {
  // Everything but the sample count and the output option as at power-on.
  const uint64_t count = sample_count_;
  const bool dac = dac_rounding_;
  *this = Chip();
  sample_count_ = count;
  dac_rounding_ = dac;
}

OperatorView Chip::op(unsigned slot) const {
  OperatorView v{};
  if (slot >= SLOTS) return v;
  v.envelope = envelope_[slot];
  v.stage = stage_[slot];
  unsigned e = envelope_[slot] + offset_[slot] + (tremolo_on_[slot] ? tremolo_ : 0);
  v.attenuation = static_cast<uint16_t>(e > ENVELOPE_MAX ? ENVELOPE_MAX : e);
  v.phase = phase_[slot] >> PHASE_SHIFT;
  v.keyed = keyed_[slot];
  return v;
}

// ---- registers ------------------------------------------------------------

void Chip::update_rates(unsigned s) {
  const unsigned ksi = key_scale_index(fnum_[s], block_[s], note_select_);
  const bool ksr = op_ksr(reg_character_[s]);
  rate_attack_[s] = static_cast<uint8_t>(effective_rate(op_attack(reg_attack_decay_[s]), ksi, ksr));
  rate_decay_[s] = static_cast<uint8_t>(effective_rate(op_decay(reg_attack_decay_[s]), ksi, ksr));
  rate_release_[s] =
      static_cast<uint8_t>(effective_rate(op_release(reg_sustain_release_[s]), ksi, ksr));
}

void Chip::update_offset(unsigned s) {
  offset_[s] = static_cast<uint16_t>((op_total_level(reg_level_[s]) << 2) +
                                     key_scale_level(fnum_[s], block_[s], op_ksl(reg_level_[s])));
  refresh_level(s);
}

void Chip::refresh_level(unsigned s) {
  unsigned e = envelope_[s] + offset_[s] + (tremolo_on_[s] ? tremolo_ : 0);
  if (e > ENVELOPE_MAX) e = ENVELOPE_MAX;
  level_[s] = e << ENVELOPE_SHIFT;
  const bool keying_on = (key_channel_[s] || key_rhythm_[s]) && !keyed_[s];
  const bool off = envelope_[s] >= ENVELOPE_OFF && stage_[s] != EnvelopeStage::attack && !keying_on;
  heard_[s] = off ? 0 : -1;
}

void Chip::refresh(unsigned s) {
  refresh_level(s);
  const bool key = key_channel_[s] || key_rhythm_[s];
  const unsigned level = envelope_[s];
  unsigned rate = 0;
  bool check = key != keyed_[s];
  switch (stage_[s]) {
    case EnvelopeStage::attack:
      rate = rate_attack_[s];
      check = check || level == 0;
      break;
    case EnvelopeStage::decay:
      rate = rate_decay_[s];
      check = check || (level >> 4) == sustain_[s];
      break;
    case EnvelopeStage::sustain:
      if (!sustaining_[s] && level < ENVELOPE_MAX) rate = rate_release_[s];
      break;
    case EnvelopeStage::release:
      if (level < ENVELOPE_MAX) rate = rate_release_[s];
      break;
  }
  const uint32_t bit = 1u << s;
  for (uint32_t lb = CHANCES.of_rate[rate_[s]]; lb; lb &= lb - 1) {
    slots_by_chance_[__builtin_ctz(lb)] &= ~bit;
  }
  rate_[s] = static_cast<uint8_t>(rate);
  for (uint32_t lb = CHANCES.of_rate[rate]; lb; lb &= lb - 1) {
    slots_by_chance_[__builtin_ctz(lb)] |= bit;
  }
  fast_slots_ = rate >= 48 ? fast_slots_ | bit : fast_slots_ & ~bit;
  check_slots_ = check ? check_slots_ | bit : check_slots_ & ~bit;
}

void Chip::update_increment(unsigned s) {
  unsigned fnum = fnum_[s];
  if (vibrato_on_[s]) {
    fnum = static_cast<unsigned>(static_cast<int>(fnum) +
                                 vibrato_offset(fnum, vibrato_pos_, vibrato_deep_));
  }
  increment_[s] = phase_increment(fnum, block_[s], multiple_x2_[s]) << PHASE_SHIFT;
}

void Chip::write_operator(uint8_t base, unsigned s, uint8_t v) {
  switch (base) {
    case REG_CHARACTER:
      reg_character_[s] = v;
      multiple_x2_[s] = MULTIPLE_X2[op_multiple(v)];
      vibrato_on_[s] = op_vibrato(v);
      tremolo_on_[s] = op_tremolo(v);
      sustaining_[s] = op_sustaining(v);
      update_rates(s);
      update_increment(s);
      break;
    case REG_LEVEL:
      reg_level_[s] = v;
      update_offset(s);
      break;
    case REG_ATTACK_DECAY:
      reg_attack_decay_[s] = v;
      update_rates(s);
      break;
    case REG_SUSTAIN_RELEASE: {
      reg_sustain_release_[s] = v;
      const unsigned sl = op_sustain(v);
      sustain_[s] = static_cast<uint8_t>(sl == 15 ? 31 : sl);
      update_rates(s);
      break;
    }
    case REG_WAVE:
      reg_wave_[s] = v;
      wave_[s] = static_cast<uint16_t>((wave_select_ ? op_wave(v) : 0) * 1024u);
      break;
  }
  refresh(s);
}

void Chip::apply_channel(unsigned s) {
  const unsigned ch = channel_of_slot(s);
  fnum_[s] = ch_fnum_[ch];
  block_[s] = ch_block_[ch];
  key_channel_[s] = ch_key_[ch];
  update_rates(s);
  update_offset(s);
  update_increment(s);
  refresh(s);
}

void Chip::write_channel(uint8_t base, unsigned ch, uint8_t v) {
  if (base == REG_FEEDBACK) {
    ch_feedback_[ch] = ch_feedback(v);
    ch_additive_[ch] = ch_additive(v);
    if (ch < LATE_FEEDBACK_CHANNELS) {
      feedback_pending_ = true;
    } else {
      set_feedback_seen(ch, ch_feedback_[ch]);
    }
    return;
  }
  const uint8_t low = regs_[REG_FNUM_LOW + ch];
  const uint8_t high = regs_[REG_KEY_BLOCK + ch];
  ch_fnum_[ch] = ch_fnum(low, high);
  ch_block_[ch] = ch_block(high);
  ch_key_[ch] = ch_key_on(high);
  for (const unsigned s : {unsigned(MODULATOR_SLOT[ch]), unsigned(CARRIER_SLOT[ch])}) {
    if (LATE_CHANNEL_SLOTS & (1u << s)) {
      pending_ |= 1u << s;
    } else {
      apply_channel(s);
    }
  }
}

void Chip::update_rhythm_keys() {
  const uint8_t k = rhythm_ ? rhythm_keys_ : 0;
  for (unsigned s = 12; s < SLOTS; ++s) key_rhythm_[s] = false;
  key_rhythm_[BD_MOD] = key_rhythm_[BD_CAR] = k & KEY_BASS_DRUM;
  key_rhythm_[SNARE] = k & KEY_SNARE;
  key_rhythm_[TOM] = k & KEY_TOM;
  key_rhythm_[CYMBAL] = k & KEY_CYMBAL;
  key_rhythm_[HIHAT] = k & KEY_HIHAT;
  for (unsigned s = 12; s < SLOTS; ++s) refresh(s);
}

void Chip::write_register(uint8_t reg, uint8_t value) {
  regs_[reg] = value;
  if (reg == REG_TEST) {
    wave_select_ = wave_select_enable(value);
    for (unsigned s = 0; s < SLOTS; ++s) write_operator(REG_WAVE, s, reg_wave_[s]);
    return;
  }
  if (reg == REG_TIMER1) return timers_.set_preset1(value);
  if (reg == REG_TIMER2) return timers_.set_preset2(value);
  if (reg == REG_TIMER_CONTROL) return timers_.control(value);
  if (reg == REG_MODE) {
    note_select_ = note_select(value);
    for (unsigned s = 0; s < SLOTS; ++s) {
      update_rates(s);
      refresh(s);
    }
    return;
  }
  if (reg == REG_RHYTHM) {
    tremolo_deep_ = tremolo_deep(value);
    vibrato_deep_ = vibrato_deep(value);
    for (unsigned s = 0; s < SLOTS; ++s) update_increment(s);
    if (rhythm_mode(value) && !rhythm_) {
      // Only rhythm mode reads the noise: it catches up when it starts.
      noise_ = noise_after_samples(noise_, noise_behind_);
      noise_behind_ = 0;
    }
    rhythm_ = rhythm_mode(value);
    rhythm_keys_ = value & 0x1F;
    update_rhythm_keys();
    return;
  }
  const uint8_t op_base = reg & 0xE0;
  if (op_base == REG_CHARACTER || op_base == REG_LEVEL || op_base == REG_ATTACK_DECAY ||
      op_base == REG_SUSTAIN_RELEASE || op_base == REG_WAVE) {
    const int slot = slot_of_offset(reg & 0x1F);
    if (slot >= 0) write_operator(op_base, static_cast<unsigned>(slot), value);
    return;
  }
  const uint8_t ch_base = reg & 0xF0;
  const unsigned ch = reg & 0x0F;
  if (ch < CHANNELS &&
      (ch_base == REG_FNUM_LOW || ch_base == REG_KEY_BLOCK || ch_base == REG_FEEDBACK)) {
    write_channel(ch_base, ch, value);
  }
}

// ---- the sample loop ------------------------------------------------------

template <unsigned count>
int32_t Chip::output_melodic(int32_t& late_out) {
  // All modulators first, then all carriers: the channels are independent
  // of each other, so their chains of table look-ups can overlap. A
  // carrier that is off and not added to adds nothing and is skipped; its
  // modulator still runs, for its feedback.
  int mod[CHANNELS];
#pragma GCC unroll 9
  for (unsigned ch = 0; ch < count; ++ch) {
    const unsigned m = MODULATOR_SLOT[ch];
    mod[ch] = mod_out(m, (phase_[m] >> PHASE10_SHIFT) + static_cast<unsigned>(feedback_term(ch)));
    fb_out2_[ch] = fb_out1_[ch];
    fb_out1_[ch] = mod[ch];
  }
  int32_t now = 0, late = 0;
#pragma GCC unroll 9
  for (unsigned ch = 0; ch < count; ++ch) {
    const unsigned m = MODULATOR_SLOT[ch], c = CARRIER_SLOT[ch];
    int32_t out = 0;
    if (ch_additive_[ch]) {
      out = heard(m, mod[ch]) + heard(c, op_out(c, phase_[c] >> PHASE10_SHIFT));
    } else if (heard_[c]) {
      out = op_out(c, (phase_[c] >> PHASE10_SHIFT) + static_cast<unsigned>(mod[ch]));
    }
    if (ch == 6 || ch == 7) {
      late += out;
    } else {
      now += out;
    }
  }
  late_out = late;
  return now;
}

int32_t Chip::output_rhythm(int32_t& late) {
  // Bass drum: a two-operator voice whose modulator is never heard.
  const int mod =
      mod_out(BD_MOD, (phase_[BD_MOD] >> PHASE10_SHIFT) + static_cast<unsigned>(feedback_term(6)));
  fb_out2_[6] = fb_out1_[6];
  fb_out1_[6] = mod;
  const unsigned hh = phase_[HIHAT] >> PHASE10_SHIFT;
  const unsigned tc = phase_[CYMBAL] >> PHASE10_SHIFT;
  int32_t now = 0;
  late = 0;
  // Each instrument is skipped while it is off.
  if (heard_[BD_CAR]) {
    late += op_out(BD_CAR, (phase_[BD_CAR] >> PHASE10_SHIFT) +
                               (ch_additive_[6] ? 0u : static_cast<unsigned>(mod)));
  }
  if (heard_[SNARE])
    late += op_out(SNARE, snare_phase(hh, noise_bit_after(noise_, SNARE_NOISE_SHIFTS)));
  if (heard_[HIHAT]) {
    now +=
        op_out(HIHAT, hihat_phase(metal_bit(hh, tc), noise_bit_after(noise_, HIHAT_NOISE_SHIFTS)));
  }
  if (heard_[TOM]) now += op_out(TOM, phase_[TOM] >> PHASE10_SHIFT);
  if (heard_[CYMBAL]) now += op_out(CYMBAL, cymbal_phase(metal_bit(hihat_phase_prev_, tc)));
  // The percussion enters the sum at twice a melodic channel's weight.
  late *= 2;
  return 2 * now;
}

void Chip::step_envelope(unsigned s, const EnvelopeChances& c) {
  const bool key = key_channel_[s] || key_rhythm_[s];
  int level = envelope_[s];
  if (key && !keyed_[s]) {
    // Key-on: the attack starts with no step this sample, the fastest
    // rates at full level at once; the phase starts again from 0.
    keyed_[s] = true;
    stage_[s] = EnvelopeStage::attack;
    if (rate_attack_[s] >= 60) level = 0;
    phase_[s] = 0;
    envelope_[s] = static_cast<uint16_t>(level);
    refresh(s);
    return;
  }
  const bool key_off = !key && keyed_[s];
  keyed_[s] = key;
  switch (stage_[s]) {
    case EnvelopeStage::attack:
      if (level == 0) {
        stage_[s] = EnvelopeStage::decay;
      } else if (const unsigned k = envelope_steps(rate_attack_[s], c)) {
        // Exponential: each step closes an eighth of the distance to 0.
        level += ((-level - 1) * static_cast<int>(k)) >> 3;
        if (level < 0) level = 0;
      }
      break;
    case EnvelopeStage::decay:
      if ((level >> 4) == sustain_[s]) {
        stage_[s] = EnvelopeStage::sustain;
      } else {
        level += static_cast<int>(envelope_steps(rate_decay_[s], c));
      }
      break;
    case EnvelopeStage::sustain:
      if (!sustaining_[s]) level += static_cast<int>(envelope_steps(rate_release_[s], c));
      break;
    case EnvelopeStage::release:
      level += static_cast<int>(envelope_steps(rate_release_[s], c));
      break;
  }
  if (key_off) stage_[s] = EnvelopeStage::release;
  if (stage_[s] != EnvelopeStage::attack && level >= static_cast<int>(ENVELOPE_OFF)) {
    level = ENVELOPE_MAX;
  }
  envelope_[s] = static_cast<uint16_t>(level);
  refresh(s);
}

uint32_t Chip::stepping_slots(const EnvelopeChances& c) const {
  return fast_slots_ | slots_by_chance_[c.lowest_bit];
}

void Chip::update_envelopes(const EnvelopeChances& now, const EnvelopeChances& before) {
  // Channel 8's carrier comes last in the chip's cycle, after the timer
  // has moved on: it steps on the previous sample's chances.
  constexpr uint32_t LAST = 1u << CYMBAL;
  const uint32_t chances = now.odd || now.lowest_bit == 0 ? fast_slots_ : stepping_slots(now);
  uint32_t visit = check_slots_ | (chances & ~LAST);
  if (rate_[CYMBAL] && envelope_steps(rate_[CYMBAL], before)) visit |= LAST;
  for (; visit; visit &= visit - 1) {
    const unsigned s = static_cast<unsigned>(__builtin_ctz(visit));
    step_envelope(s, s == CYMBAL ? before : now);
  }
}

void Chip::advance_modulation() {
  const uint64_t n = samples_since_reset_;
  if (n % TREMOLO_STEP_SAMPLES == 1) {
    tremolo_pos_ = (tremolo_pos_ + 1) % TREMOLO_POSITIONS;
    const unsigned tri =
        tremolo_pos_ < TREMOLO_POSITIONS / 2 ? tremolo_pos_ : TREMOLO_POSITIONS - tremolo_pos_;
    const unsigned tremolo = tri >> (tremolo_deep_ ? 2 : 4);
    if (tremolo != tremolo_) {
      tremolo_ = tremolo;
      for (unsigned s = 0; s < SLOTS; ++s) {
        if (tremolo_on_[s]) refresh_level(s);
      }
    }
  }
  if (n % VIBRATO_STEP_SAMPLES == 0) {
    vibrato_pos_ = static_cast<unsigned>((n / VIBRATO_STEP_SAMPLES) % VIBRATO_POSITIONS);
    for (unsigned s = 0; s < SLOTS; ++s) {
      if (vibrato_on_[s]) update_increment(s);
    }
  }
}

int32_t Chip::render_sample() {
  const uint64_t n = samples_since_reset_;
  if ((n & (TREMOLO_STEP_SAMPLES - 1)) == 1 || (n & (VIBRATO_STEP_SAMPLES - 1)) == 0) {
    advance_modulation();
  }
  int32_t now, late;
  if (rhythm_) {
    now = output_melodic<6>(late) + output_rhythm(late);
  } else {
    now = output_melodic<CHANNELS>(late);
  }
  const int32_t sum = now + late_;
  late_ = late;
  hihat_phase_prev_ = phase_[HIHAT] >> PHASE10_SHIFT;

  // The envelope timer counts on odd samples: T = (n + 1) / 2, with one
  // extra count after each wrap.
  const bool odd = n & 1;
  if (odd) {
    eg_timer_ = (eg_timer_ + 1) & ENVELOPE_TIMER_MASK;
    if (eg_timer_ == 0) eg_timer_ = 1;
  }
  const EnvelopeChances chances = envelope_chances(eg_timer_, odd);
  update_envelopes(chances, last_chances_);
  last_chances_ = chances;
  for (unsigned s = 0; s < SLOTS; ++s) phase_[s] += increment_[s];

  if (pending_) {
    for (uint32_t p = pending_; p; p &= p - 1)
      apply_channel(static_cast<unsigned>(__builtin_ctz(p)));
    pending_ = 0;
  }
  if (feedback_pending_) {
    for (unsigned ch = 0; ch < LATE_FEEDBACK_CHANNELS; ++ch)
      set_feedback_seen(ch, ch_feedback_[ch]);
    feedback_pending_ = false;
  }
  if (rhythm_) {
    noise_ = noise_after_sample(noise_);
  } else {
    ++noise_behind_;
  }
  timers_.tick(sample_count_);
  ++sample_count_;
  ++samples_since_reset_;
  return sum;
}

void Chip::generate(int16_t* out, size_t n) {
  if (dac_rounding_) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(dac_round(render_sample()));
  } else {
    for (size_t i = 0; i < n; ++i) out[i] = clamp16(render_sample());
  }
}

}  // namespace chip
