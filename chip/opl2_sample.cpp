// One sample of the OPL2: the operators' outputs and their sum, the
// envelope steps, the phases, and the counters that move on after it.
#include "chip/dac.h"
#include "chip/opl2.h"
#include "chip/phase_generator.h"
#include "chip/rhythm.h"

namespace chip {

namespace {

// Tremolo: a triangle over 210 positions, one every 64 samples (about
// 3.7 Hz), peaking at 105; shifted down by 2 (up to 26 steps, 4.8 dB) or
// by 4 (up to 6 steps, about 1 dB). The position moves on sample 64k + 1.
constexpr unsigned TREMOLO_POSITIONS = 210;
constexpr unsigned TREMOLO_STEP_SAMPLES = 64;

unsigned tremolo_at(unsigned position, bool deep) {
  const unsigned tri = position < TREMOLO_POSITIONS / 2 ? position : TREMOLO_POSITIONS - position;
  return tri >> (deep ? 2 : 4);
}

// From this envelope level on, outside the attack, an operator is off:
// its level drops to the maximum and it adds nothing to the sum.
constexpr unsigned ENVELOPE_OFF = 504;

unsigned phase10(uint32_t phase) { return phase >> PHASE10_SHIFT; }

int16_t clamp16(int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

}  // namespace

// ---- what each slot's state gives ------------------------------------------

void Chip::update_level(unsigned s) {
  unsigned e = live_.envelope[s] + decoded_.offset[s] + (decoded_.tremolo[s] ? tremolo_of(s) : 0);
  if (e > ENVELOPE_MAX) e = ENVELOPE_MAX;
  live_.level[s] = e << ENVELOPE_SHIFT;
  const bool keying_on = (keys_.all & ~live_.keyed) >> s & 1;
  const bool off =
      live_.envelope[s] >= ENVELOPE_OFF && live_.stage[s] != EnvelopeStage::attack && !keying_on;
  live_.heard[s] = off ? 0 : -1;
  // Test bit 0 holds every operator at attenuation 0 while it is set; one
  // that is off stays off.
  if (mode_.test & TEST_ZERO_ATTENUATION) live_.level[s] = 0;
}

void Chip::place(unsigned s) {
  update_level(s);
  const unsigned level = live_.envelope[s];
  unsigned rate = 0;
  // A key edge to act on, or the bottom of the range to leave for 511.
  bool check =
      (((keys_.all ^ live_.keyed) >> s) & 1) ||
      (level >= ENVELOPE_OFF && level < ENVELOPE_MAX && live_.stage[s] != EnvelopeStage::attack);
  switch (live_.stage[s]) {
    case EnvelopeStage::attack:
      // From rate 60 on the attack takes no steps: only a key-on takes
      // the envelope to 0.
      if (decoded_.rate_attack[s] < INSTANT_ATTACK) rate = decoded_.rate_attack[s];
      check = check || level == 0;
      break;
    case EnvelopeStage::decay:
      rate = decoded_.rate_decay[s];
      check = check || (level >> 4) == decoded_.sustain[s];
      break;
    case EnvelopeStage::sustain:
      if (!decoded_.sustaining[s] && level < ENVELOPE_MAX) rate = decoded_.rate_release[s];
      break;
    case EnvelopeStage::release:
      if (level < ENVELOPE_MAX) rate = decoded_.rate_release[s];
      break;
  }
  schedule_.place(s, rate, check);
}

void Chip::update_increment(unsigned s) {
  const ChannelView& v = latch_.view[s];
  unsigned fnum = v.fnum;
  if (decoded_.vibrato[s]) {
    // The leading slot takes a new vibrato position a sample after the others.
    const unsigned position = s == LEADING_SLOT ? lfo_.lead_vibrato_pos : lfo_.vibrato_pos;
    fnum = static_cast<unsigned>(static_cast<int>(fnum) +
                                 vibrato_offset(fnum, position, mode_.vibrato_deep));
  }
  live_.increment[s] = phase_increment(fnum, v.block, decoded_.multiple_x2[s]) << PHASE_SHIFT;
}

// ---- output -----------------------------------------------------------------

template <unsigned count, bool voices>
[[gnu::always_inline]] inline Chip::Outputs Chip::output_melodic() {
  // All modulators first, then all carriers: the channels are independent
  // of each other, so their chains of table look-ups can overlap. A
  // carrier that is off adds nothing and is skipped; its modulator still
  // runs, for its feedback.
  int mod[CHANNELS];
#pragma GCC unroll 9
  for (unsigned ch = 0; ch < count; ++ch) {
    const unsigned m = MODULATOR_SLOT[ch];
    mod[ch] = mod_out(m, phase10(live_.phase[m]) + static_cast<unsigned>(feedback_term(ch)));
    chan_.out2[ch] = chan_.out1[ch];
    chan_.out1[ch] = mod[ch];
  }
  int32_t now = 0, late = 0;
#pragma GCC unroll 9
  for (unsigned ch = 0; ch < count; ++ch) {
    const unsigned m = MODULATOR_SLOT[ch], c = CARRIER_SLOT[ch];
    // The leading slot gets its modulator's output of the previous sample.
    const bool lead = ch == TOM_CYMBAL_CHANNEL;
    const unsigned phase = phase10(live_.phase[c]);
    int32_t carrier = 0;
    if (chan_.additive[ch]) {
      now += heard(m, mod[ch]);
      carrier = heard(c, op_out(c, phase + static_cast<unsigned>(lead ? lead_input_ : 0)));
    } else if (live_.heard[c]) {
      carrier = op_out(c, phase + static_cast<unsigned>(lead ? lead_input_ : mod[ch]));
    }
    if constexpr (voices) {
      // The channel's share: its modulator's output as it adds, and its carrier.
      const int32_t modulator = chan_.additive[ch] ? heard(m, mod[ch]) : 0;
      meter(ch, modulator + carrier);
      if ((voices_.muted >> ch) & 1) {
        now -= modulator;
        carrier = 0;
      }
    }
    // The carriers of channels 6 and 7 reach the sum a sample late.
    if (ch == 6 || ch == 7) {
      late += carrier;
    } else {
      now += carrier;
    }
  }
  if constexpr (count == CHANNELS) {
    lead_input_ = chan_.additive[TOM_CYMBAL_CHANNEL] ? 0 : mod[TOM_CYMBAL_CHANNEL];
  }
  return {now, late};
}

template <bool voices>
[[gnu::always_inline]] inline Chip::Outputs Chip::output_rhythm() {
  // The bass drum's modulator is never heard; the tom-tom and the hi-hat
  // neither use nor keep their channel's feedback.
  const unsigned bd = BASS_DRUM_CHANNEL;
  const int mod = op_out(BASS_DRUM_MODULATOR, phase10(live_.phase[BASS_DRUM_MODULATOR]) +
                                                  static_cast<unsigned>(feedback_term(bd)));
  chan_.out2[bd] = chan_.out1[bd];
  chan_.out1[bd] = mod;
  const unsigned hh = phase10(live_.phase[HIHAT]);
  const unsigned tc = phase10(live_.phase[TOP_CYMBAL]);
  int32_t drum[5] = {};  // bass drum, snare drum, tom-tom, top cymbal, hi-hat
  // Each instrument is skipped while it is off.
  if (live_.heard[BASS_DRUM_CARRIER]) {
    drum[0] = op_out(BASS_DRUM_CARRIER, phase10(live_.phase[BASS_DRUM_CARRIER]) +
                                            (chan_.additive[bd] ? 0u : static_cast<unsigned>(mod)));
  }
  if (live_.heard[SNARE_DRUM]) {
    drum[1] = op_out(SNARE_DRUM, snare_phase(hh, noise_bit_after(noise_, SNARE_NOISE_SHIFTS)));
  }
  if (live_.heard[TOM_TOM]) drum[2] = op_out(TOM_TOM, phase10(live_.phase[TOM_TOM]));
  // The cymbal, worked on first, sees the hi-hat's phase of the previous
  // sample, and adds the phase input it was left.
  if (live_.heard[TOP_CYMBAL]) {
    drum[3] = op_out(TOP_CYMBAL, cymbal_phase(metal_bit(hihat_phase_prev_, tc)) +
                                     static_cast<unsigned>(lead_input_));
  }
  if (live_.heard[HIHAT]) {
    drum[4] =
        op_out(HIHAT, hihat_phase(metal_bit(hh, tc), noise_bit_after(noise_, HIHAT_NOISE_SHIFTS)));
  }
  // In rhythm mode the cymbal's phase input is 0.
  lead_input_ = 0;
  if constexpr (voices) {
    for (unsigned i = 0; i < 5; ++i) {
      meter(BASS_DRUM_CHANNEL + i, 2 * drum[i]);
      if ((voices_.muted >> (BASS_DRUM_CHANNEL + i)) & 1) drum[i] = 0;
    }
  }
  // The bass drum and the snare drum are carriers of channels 6 and 7:
  // they reach the sum a sample late. The percussion enters the sum at
  // twice a melodic channel's weight.
  return {2 * (drum[2] + drum[3] + drum[4]), drum[0] + drum[1]};
}

// ---- envelopes ----------------------------------------------------------------

void Chip::step_envelope(unsigned s, EnvelopeChances c) {
  const uint32_t bit = 1u << s;
  const bool key = keys_.all & bit;
  int level = live_.envelope[s];
  if (key && !(live_.keyed & bit)) {
    // Key-on: the attack starts with no step this sample, the fastest
    // rates at full level at once; the phase starts again from 0.
    live_.keyed |= bit;
    live_.stage[s] = EnvelopeStage::attack;
    if (decoded_.rate_attack[s] >= INSTANT_ATTACK) level = 0;
    live_.phase[s] = 0;
    live_.envelope[s] = static_cast<uint16_t>(level);
    place(s);
    return;
  }
  const bool key_off = !key && (live_.keyed & bit);
  live_.keyed = key ? live_.keyed | bit : live_.keyed & ~bit;
  // The bottom of the range, shown for one sample, rests at 511 from the next.
  if (live_.stage[s] != EnvelopeStage::attack && level >= static_cast<int>(ENVELOPE_OFF)) {
    level = ENVELOPE_MAX;
  }
  switch (live_.stage[s]) {
    case EnvelopeStage::attack:
      // A key-off in the attack goes to the release without the attack's step.
      if (key_off) break;
      if (level == 0) {
        live_.stage[s] = EnvelopeStage::decay;
      } else if (decoded_.rate_attack[s] < INSTANT_ATTACK) {
        if (const unsigned k = envelope_steps(decoded_.rate_attack[s], c)) {
          // Exponential: each step closes an eighth of the distance to 0.
          level += ((-level - 1) * static_cast<int>(k)) >> 3;
          if (level < 0) level = 0;
        }
      }
      break;
    case EnvelopeStage::decay:
      if ((level >> 4) == decoded_.sustain[s]) {
        live_.stage[s] = EnvelopeStage::sustain;
      } else {
        level += static_cast<int>(envelope_steps(decoded_.rate_decay[s], c));
      }
      break;
    case EnvelopeStage::sustain:
      if (!decoded_.sustaining[s])
        level += static_cast<int>(envelope_steps(decoded_.rate_release[s], c));
      break;
    case EnvelopeStage::release:
      level += static_cast<int>(envelope_steps(decoded_.rate_release[s], c));
      break;
  }
  if (key_off) live_.stage[s] = EnvelopeStage::release;
  // Outside the attack a step into 504-510 is shown for a sample, and a
  // key-on in it starts the attack from there; beyond 511 it stops at 511.
  if (level > ENVELOPE_MAX) level = ENVELOPE_MAX;
  live_.envelope[s] = static_cast<uint16_t>(level);
  place(s);
}

[[gnu::always_inline]] inline void Chip::update_envelopes(EnvelopeChances now,
                                                          EnvelopeChances before) {
  // The leading slot steps on the previous sample's chances.
  uint32_t visit = schedule_.checks() | (schedule_.stepping(now) & ~LEADING_BIT);
  const unsigned lead_rate = schedule_.rate(LEADING_SLOT);
  if (lead_rate && envelope_steps(lead_rate, before)) visit |= LEADING_BIT;
  for (; visit; visit &= visit - 1) {
    const unsigned s = static_cast<unsigned>(__builtin_ctz(visit));
    step_envelope(s, s == LEADING_SLOT ? before : now);
  }
}

// ---- tremolo and vibrato ------------------------------------------------------

void Chip::set_tremolo_depth() {
  // A new depth takes effect at once, for every slot.
  lfo_.tremolo = tremolo_at(lfo_.tremolo_pos, mode_.tremolo_deep);
  lfo_.lead_tremolo = tremolo_at(lfo_.lead_tremolo_pos, mode_.tremolo_deep);
  for (unsigned s = 0; s < SLOTS; ++s) {
    if (decoded_.tremolo[s]) update_level(s);
    if (decoded_.vibrato[s]) update_increment(s);
  }
}

void Chip::apply_test_bits() {
  // Bit 3 steps the tremolo and vibrato positions every sample; bit 7
  // holds them at their start (tremolo one position before 0, vibrato at
  // 0) and the clock that times their steps at 0, so that they run as
  // from there once it is cleared. The leading slot sees either a sample
  // after the others.
  if (lfo_.lead_behind || (mode_.test & (TEST_LFO_STEP | TEST_LFO_HOLD))) {
    lfo_.lead_tremolo_pos = lfo_.tremolo_pos;
    lfo_.lead_vibrato_pos = lfo_.vibrato_pos;
    lfo_.lead_behind = mode_.test & (TEST_LFO_STEP | TEST_LFO_HOLD);
    if (mode_.test & TEST_LFO_HOLD) {
      lfo_.tremolo_pos = TREMOLO_POSITIONS - 1;
      lfo_.vibrato_pos = 0;
      lfo_clock_ = 0;
    } else if (mode_.test & TEST_LFO_STEP) {
      lfo_.tremolo_pos = (lfo_.tremolo_pos + 1) % TREMOLO_POSITIONS;
      lfo_.vibrato_pos = (lfo_.vibrato_pos + 1) % VIBRATO_POSITIONS;
    }
    lfo_.tremolo = tremolo_at(lfo_.tremolo_pos, mode_.tremolo_deep);
    lfo_.lead_tremolo = tremolo_at(lfo_.lead_tremolo_pos, mode_.tremolo_deep);
    // The phases have advanced already: by the new increment instead.
    for (unsigned s = 0; s < SLOTS; ++s) {
      if (decoded_.tremolo[s]) update_level(s);
      if (decoded_.vibrato[s]) {
        const uint32_t before = live_.increment[s];
        update_increment(s);
        live_.phase[s] += live_.increment[s] - before;
      }
    }
  }
  // Bit 2 starts every phase again from 0 each sample: each shows its
  // increment.
  if (mode_.test & TEST_PHASE_RESET) {
    for (unsigned s = 0; s < SLOTS; ++s) live_.phase[s] = live_.increment[s];
  }
  mode_.test_per_sample = (mode_.test & TEST_PER_SAMPLE) || lfo_.lead_behind;
}

void Chip::advance_modulation() {
  // Under test bit 3 every sample steps, these among them; under bit 7
  // none does (apply_test_bits).
  if (mode_.test & (TEST_LFO_STEP | TEST_LFO_HOLD)) return;
  const uint64_t n = lfo_clock_;
  const unsigned t = static_cast<unsigned>(n % TREMOLO_STEP_SAMPLES);
  if (t == 1) {
    lfo_.tremolo_pos = (lfo_.tremolo_pos + 1) % TREMOLO_POSITIONS;
    const unsigned tremolo = tremolo_at(lfo_.tremolo_pos, mode_.tremolo_deep);
    if (tremolo != lfo_.tremolo) {
      lfo_.tremolo = tremolo;
      for (unsigned s = 0; s < SLOTS; ++s) {
        if (decoded_.tremolo[s] && s != LEADING_SLOT) update_level(s);
      }
    }
  } else if (t == 2) {
    // The leading slot takes a new tremolo position a sample after the others.
    lfo_.lead_tremolo_pos = lfo_.tremolo_pos;
    const unsigned tremolo = tremolo_at(lfo_.lead_tremolo_pos, mode_.tremolo_deep);
    if (tremolo != lfo_.lead_tremolo) {
      lfo_.lead_tremolo = tremolo;
      if (decoded_.tremolo[LEADING_SLOT]) update_level(LEADING_SLOT);
    }
  }
  const unsigned v = static_cast<unsigned>(n % VIBRATO_STEP_SAMPLES);
  if (v == 0) {
    // A step on from where it is: test bit 3 may have moved it.
    if (n) lfo_.vibrato_pos = (lfo_.vibrato_pos + 1) % VIBRATO_POSITIONS;
    for (unsigned s = 0; s < SLOTS; ++s) {
      if (decoded_.vibrato[s] && s != LEADING_SLOT) update_increment(s);
    }
  } else if (v == 1) {
    lfo_.lead_vibrato_pos = lfo_.vibrato_pos;
    if (decoded_.vibrato[LEADING_SLOT]) update_increment(LEADING_SLOT);
  }
}

// ---- the sample ---------------------------------------------------------------

inline void Chip::end_sample() {
  if (late_writes_.pending) take_late_writes();
  if (mode_.noise_runs) {
    // Rhythm mode reads it; test bit 7 runs it whatever the mode, shifting in ones.
    noise_ = noise_after_sample(noise_) | mode_.noise_fill;
  } else {
    ++noise_behind_;
  }
  if (timers_.tick(sample_count_)) {
    late_writes_.csm_pulse = late_writes_.pending = true;
    update_keys();
  }
  ++sample_count_;
  ++lfo_clock_;
}

template <bool voices>
[[gnu::noinline]] int32_t Chip::render_sample_as() {
  const uint64_t n = lfo_clock_;
  if ((n % TREMOLO_STEP_SAMPLES) - 1 < 2 || n % VIBRATO_STEP_SAMPLES < 2) advance_modulation();
  Outputs out;
  if (mode_.rhythm) {
    const Outputs melodic = output_melodic<BASS_DRUM_CHANNEL, voices>();
    const Outputs drums = output_rhythm<voices>();
    out = {melodic.now + drums.now, melodic.late + drums.late};
  } else {
    out = output_melodic<CHANNELS, voices>();
  }
  // What reaches the sum late enters it at the weight of the sample it
  // reaches: twice a melodic channel's in rhythm mode.
  const int32_t sum = out.now + (mode_.rhythm ? 2 * late_ : late_);
  late_ = out.late;
  hihat_phase_prev_ = phase10(live_.phase[HIHAT]);

  // The envelope timer counts on odd samples since reset (every other
  // one), with one extra count after each wrap. Test bit 7 does not stop it.
  const bool odd = !last_chances_.odd();
  if (odd) {
    eg_timer_ = (eg_timer_ + 1) & ENVELOPE_TIMER_MASK;
    if (eg_timer_ == 0) eg_timer_ = 1;
  }
  const EnvelopeChances chances = envelope_chances(eg_timer_, odd);
  update_envelopes(chances, last_chances_);
  last_chances_ = chances;
  for (unsigned s = 0; s < SLOTS; ++s) live_.phase[s] += live_.increment[s];
  end_sample();
  return sum;
}

template <bool voices>
void Chip::generate_as(int16_t* out, size_t n) {
  if (dac_rounding_) {
    for (size_t i = 0; i < n; ++i) {
      out[i] = static_cast<int16_t>(dac_round(render_sample_as<voices>()));
    }
  } else {
    for (size_t i = 0; i < n; ++i) out[i] = clamp16(render_sample_as<voices>());
  }
}

void Chip::generate(int16_t* out, size_t n) {
  // Muting and meters change only between calls: the common path has no
  // trace of them.
  if (voices_.active) {
    generate_as<true>(out, n);
  } else {
    generate_as<false>(out, n);
  }
}

}  // namespace chip
