// The OPL2 chip's register file: what each write changes, what the
// registers decode to, and what some slots and channels take a sample late.
#include "chip/opl2.h"

#include <initializer_list>

#include "chip/phase_generator.h"
#include "chip/rhythm.h"

namespace chip {

namespace {

// Slots that take a channel's F-number, block and key a sample after the
// others: the modulators of channels 0-2 and the leading slot.
constexpr uint32_t LATE_VIEW_SLOTS = (1u << 0) | (1u << 1) | (1u << 2) | LEADING_BIT;
// Channels below these take a new feedback, and a new connection, from
// register 0xC0 a sample after it is written.
constexpr unsigned LATE_FEEDBACK_CHANNELS = 6;
constexpr unsigned LATE_CONNECTION_CHANNELS = 3;

}  // namespace

Chip::Chip() : tables_(&operator_tables()), noise_(NOISE_AT_RESET) {
  for (unsigned s = 0; s < SLOTS; ++s) {
    live_.envelope[s] = ENVELOPE_MAX;
    live_.stage[s] = EnvelopeStage::release;
    decode_operator(s);
  }
  for (unsigned ch = 0; ch < CHANNELS; ++ch) decode_channel(ch);
}

void Chip::reset() {
  // Everything but the sample count and the output options as at power-on.
  const uint64_t count = sample_count_;
  const bool dac = dac_rounding_;
  const Voices voices = voices_;
  *this = Chip();
  sample_count_ = count;
  dac_rounding_ = dac;
  voices_ = voices;
}

OperatorView Chip::op(unsigned slot) const {
  OperatorView v{};
  if (slot >= SLOTS) return v;
  v.envelope = live_.envelope[slot];
  v.stage = live_.stage[slot];
  const unsigned e = live_.envelope[slot] + decoded_.offset[slot] +
                     (decoded_.tremolo[slot] ? tremolo_of(slot) : 0);
  v.attenuation = static_cast<uint16_t>(e > ENVELOPE_MAX ? ENVELOPE_MAX : e);
  v.phase = live_.phase[slot] >> PHASE_SHIFT;
  v.keyed = (live_.keyed >> slot) & 1;
  return v;
}

void Chip::set_muted_voices(uint16_t mask) {
  voices_.muted = static_cast<uint16_t>(mask & ((1u << VOICES) - 1));
  voices_.active = voices_.muted || voices_.meters;
}

void Chip::set_voice_meters(bool on) {
  voices_.meters = on;
  voices_.active = voices_.muted || voices_.meters;
}

void Chip::take_voice_peaks(uint16_t peaks[VOICES]) {
  for (unsigned v = 0; v < VOICES; ++v) {
    peaks[v] = static_cast<uint16_t>(voices_.peak[v] > 0xFFFF ? 0xFFFF : voices_.peak[v]);
    voices_.peak[v] = 0;
  }
}

// ---- writes ---------------------------------------------------------------

void Chip::write_register(uint8_t reg, uint8_t value) {
  regs_[reg] = value;
  switch (reg) {
    case REG_TEST:
      // Clearing the enable leaves every operator the waveform it holds.
      mode_.wave_select = field(WAVE_SELECT_ENABLE, value);
      return write_test(value & TEST_BITS);
    case REG_TIMER1: return timers_.set_preset1(value);
    case REG_TIMER2: return timers_.set_preset2(value);
    case REG_TIMER_CONTROL:
      if (timers_.control(value)) {
        late_writes_.csm_pulse = late_writes_.pending = true;
        update_keys();
      }
      return;
    case REG_MODE:
      mode_.note_select = field(NOTE_SELECT, value);
      mode_.composite_sine = field(COMPOSITE_SINE, value);
      for (unsigned s = 0; s < SLOTS; ++s) decode_operator(s);
      update_keys();
      return;
    case REG_RHYTHM: return write_rhythm(value);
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

void Chip::write_operator(uint8_t base, unsigned s, uint8_t v) {
  // An operator takes a waveform only while waveform selection is on.
  if (base == REG_WAVE && mode_.wave_select) latch_.wave[s] = field(WAVE, v);
  decode_operator(s);
}

void Chip::write_channel(uint8_t base, unsigned ch, uint8_t v) {
  if (base == REG_FEEDBACK) {
    if (ch >= LATE_FEEDBACK_CHANNELS) latch_.feedback[ch] = v;
    if (ch >= LATE_CONNECTION_CHANNELS) latch_.connection[ch] = v;
    if (ch < LATE_FEEDBACK_CHANNELS) {
      late_writes_.channels = static_cast<uint16_t>(late_writes_.channels | 1u << ch);
      late_writes_.pending = true;
    }
    decode_channel(ch);
    return;
  }
  for (const unsigned s : {unsigned(MODULATOR_SLOT[ch]), unsigned(CARRIER_SLOT[ch])}) {
    if (LATE_VIEW_SLOTS & (1u << s)) {
      late_writes_.views |= 1u << s;
      late_writes_.pending = true;
    } else {
      take_channel_view(s);
    }
  }
  update_keys();
}

void Chip::write_rhythm(uint8_t v) {
  mode_.tremolo_deep = field(TREMOLO_DEEP, v);
  mode_.vibrato_deep = field(VIBRATO_DEEP, v);
  set_tremolo_depth();
  if (field(RHYTHM_MODE, v) && !mode_.rhythm) {
    // Only rhythm mode reads the noise: it catches up when it starts.
    noise_ = noise_after_samples(noise_, noise_behind_);
    noise_behind_ = 0;
  }
  mode_.rhythm = field(RHYTHM_MODE, v);
  mode_.noise_runs = mode_.rhythm || mode_.noise_fill;
  mode_.drums = field(DRUM_KEYS, v);
  late_writes_.pending = true;  // the leading slot's view of rhythm mode
  update_keys();
}

void Chip::write_test(uint8_t bits) {
  const uint8_t changed = mode_.test ^ bits;
  mode_.test = bits;
  if (changed & TEST_ZERO_ATTENUATION) {
    for (unsigned s = 0; s < SLOTS; ++s) update_level(s);
  }
  timers_.set_fast(bits & TEST_TIMER_FAST);
  mode_.test_per_sample = (bits & TEST_PER_SAMPLE) || lfo_.lead_behind;
  if (mode_.test_per_sample) late_writes_.pending = true;
  if ((bits & TEST_LFO_HOLD) && !mode_.noise_fill) {
    // The noise register runs on its own from here: it catches up first.
    noise_ = noise_after_samples(noise_, noise_behind_);
    noise_behind_ = 0;
  }
  mode_.noise_fill = bits & TEST_LFO_HOLD ? NOISE_SAMPLE_BITS : 0;
  mode_.noise_runs = mode_.rhythm || mode_.noise_fill;
}

void Chip::take_late_writes() {
  LateWrites& w = late_writes_;
  w.pending = false;
  // The test bits that work on every sample come this way, first.
  if (mode_.test_per_sample) apply_test_bits();
  for (uint32_t v = w.views; v; v &= v - 1)
    take_channel_view(static_cast<unsigned>(__builtin_ctz(v)));
  w.views = 0;
  for (uint32_t c = w.channels; c; c &= c - 1) {
    const unsigned ch = static_cast<unsigned>(__builtin_ctz(c));
    latch_.feedback[ch] = latch_.connection[ch] = regs_[REG_FEEDBACK + ch];
    decode_channel(ch);
  }
  w.channels = 0;
  w.lead_rhythm = mode_.rhythm;
  // The leading slot is keyed by composite sine mode a sample after the others.
  w.lead_csm = w.csm_pulse && mode_.composite_sine;
  w.csm_pulse = false;
  if (w.lead_csm) w.pending = true;
  update_keys();
  if (mode_.test_per_sample) w.pending = true;
}

// ---- decoding -------------------------------------------------------------

void Chip::take_channel_view(unsigned s) {
  const unsigned ch = channel_of_slot(s);
  const uint8_t low = regs_[REG_FNUM_LOW + ch];
  const uint8_t high = regs_[REG_KEY_BLOCK + ch];
  latch_.view[s] = {fnum(low, high), field(BLOCK, high), field(KEY_ON, high) != 0};
  keys_.channel = field(KEY_ON, high) ? keys_.channel | 1u << s : keys_.channel & ~(1u << s);
  decode_operator(s);
}

void Chip::decode_operator(unsigned s) {
  const unsigned o = OFFSET_OF_SLOT[s];
  const uint8_t character = regs_[REG_CHARACTER + o];
  const uint8_t level = regs_[REG_LEVEL + o];
  const uint8_t attack_decay = regs_[REG_ATTACK_DECAY + o];
  const uint8_t sustain_release = regs_[REG_SUSTAIN_RELEASE + o];
  const ChannelView& v = latch_.view[s];
  const unsigned ksi = key_scale_index(v.fnum, v.block, mode_.note_select);
  const bool ksr = field(KEY_SCALE_RATE, character);
  auto rate = [&](unsigned r) { return static_cast<uint8_t>(effective_rate(r, ksi, ksr)); };
  decoded_.rate_attack[s] = rate(field(ATTACK, attack_decay));
  decoded_.rate_decay[s] = rate(field(DECAY, attack_decay));
  decoded_.rate_release[s] = rate(field(RELEASE, sustain_release));
  const unsigned sl = field(SUSTAIN, sustain_release);
  decoded_.sustain[s] = static_cast<uint8_t>(sl == 15 ? 31 : sl);
  decoded_.sustaining[s] = field(SUSTAINING, character);
  decoded_.tremolo[s] = field(TREMOLO, character);
  decoded_.vibrato[s] = field(VIBRATO, character);
  decoded_.multiple_x2[s] = MULTIPLE_X2[field(MULTIPLE, character)];
  decoded_.offset[s] =
      static_cast<uint16_t>((field(TOTAL_LEVEL, level) << 2) +
                            key_scale_level(v.fnum, v.block, field(KEY_SCALE_LEVEL, level)));
  decoded_.wave[s] = tables_->wave_entry + latch_.wave[s] * 1024u;
  update_increment(s);
  place(s);
}

void Chip::decode_channel(unsigned ch) {
  const unsigned fb = field(FEEDBACK, latch_.feedback[ch]);
  chan_.fb_weight[ch] = fb ? 1 << fb : 0;
  chan_.additive[ch] = field(ADDITIVE, latch_.connection[ch]);
}

void Chip::update_keys() {
  const uint8_t d = mode_.drums;
  uint32_t drums = 0;
  if (mode_.rhythm) {
    if (d & KEY_BASS_DRUM) drums |= (1u << BASS_DRUM_MODULATOR) | (1u << BASS_DRUM_CARRIER);
    if (d & KEY_SNARE) drums |= 1u << SNARE_DRUM;
    if (d & KEY_TOM) drums |= 1u << TOM_TOM;
    if (d & KEY_HIHAT) drums |= 1u << HIHAT;
  }
  // The leading slot's key sees rhythm mode a sample late, the drum bits
  // at once.
  if (late_writes_.lead_rhythm && (d & KEY_CYMBAL)) drums |= LEADING_BIT;
  keys_.drums = drums;
  // Composite sine mode keys every operator on for the sample in which
  // timer 1 loads its preset, while the mode is on.
  keys_.csm = (late_writes_.csm_pulse && mode_.composite_sine ? ALL_SLOTS & ~LEADING_BIT : 0) |
              (late_writes_.lead_csm ? LEADING_BIT : 0);
  const uint32_t all = keys_.channel | keys_.drums | keys_.csm;
  const uint32_t changed = all ^ keys_.all;
  keys_.all = all;
  for (uint32_t c = changed; c; c &= c - 1) place(static_cast<unsigned>(__builtin_ctz(c)));
}

}  // namespace chip
