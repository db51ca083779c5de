// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// The OPL2 chip device: port decoding, the register file, key handling,
// the per-sample loop and the output queue.
#include "bench/chip_baseline/opl2.h"

#include <algorithm>

#include "bench/chip_baseline/envelope_generator.h"
#include "bench/chip_baseline/opl2_registers.h"
#include "bench/chip_baseline/phase_generator.h"
#include "bench/chip_baseline/rhythm.h"

namespace opl2_baseline {
namespace {

// Tremolo: a triangle over 210 positions, one every 64 samples (about
// 3.7 Hz), peaking at 105; shifted down by 2 (up to 26 steps, 4.8 dB) or
// by 4 (up to 6 steps, about 1 dB).
constexpr unsigned TREMOLO_POSITIONS = 210;
constexpr unsigned TREMOLO_STEP_SAMPLES = 64;

// Channel -> its modulator and carrier slots.
constexpr uint8_t MODULATOR_SLOT[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
// These are slot numbers as the registers order them. melodic_channels() instead finds a channel's
// pair side by side in out_, at 2 * ch and 2 * ch + 1, so code that has a slot number must go
// through out_of().
constexpr uint8_t CARRIER_SLOT[9] = {3, 4, 5, 9, 10, 11, 15, 16, 17};

int16_t clamp16(int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

}  // namespace

// A capacity of 0 becomes 1, because run_until() stores into the ring without checking that it has
// any room at all.
Chip::Chip(size_t queue_capacity)
    : tables_(operator_tables()), queue_(queue_capacity ? queue_capacity : 1) {
  reset();
}

bool Chip::claims(uint16_t port) const {
  return port == ADDRESS_PORT || port == DATA_PORT;
}

void Chip::write(uint16_t port, uint8_t value, uint64_t now) {
  // Samples due before `now` are made with the old register values; only then does the write take
  // effect.
  run_until(now);
  if (port == ADDRESS_PORT) {
    address_ = value;
  } else if (port == DATA_PORT) {
    write_register(address_, value);
  }
}

uint8_t Chip::read(uint16_t port, uint64_t now) {
  // The timers tick inside render_sample(), so the chip has to catch up before its status is read.
  run_until(now);
  // The data port is write-only; its reads see the undriven bus.
  return port == ADDRESS_PORT ? status() : 0xFF;
}

// The sample count and the next sample time are not touched, so the chip's clock runs on through a
// reset.
void Chip::reset() {
  for (auto& r : regs_) r = 0;
  address_ = 0;
  for (auto& op : ops_) op = OperatorState{};
  for (auto& o : out_) o = OperatorOutputState{};
  for (auto& ch : channels_) ch = ChannelState{};
  timers_.reset();
  wave_select_ = note_select_ = rhythm_ = false;
  tremolo_deep_ = vibrato_deep_ = false;
  rhythm_keys_ = 0;
  noise_ = 1;
  tremolo_pos_ = 0;
  tremolo_ = 0;
  queue_head_ = queue_count_ = 0;
  // Fills in the fields derived from the cleared registers and marks all 18 envelopes as moving.
  // Being fully released, they drop out again on the next sample.
  for (unsigned s = 0; s < 18; ++s) update_operator(s);
}

// Works only from stored state: the operator's register bytes, its channel's F-number and block,
// and the chip-wide flags. Callers must store a new value before calling, and may call again at no
// harm.
void Chip::update_operator(unsigned slot) {
  OperatorState& op = ops_[slot];
  const ChannelState& ch = channels_[channel_of_slot(slot)];
  const uint8_t c = op.reg_character;
  op.multiple_x2 = MULTIPLE_X2[op_multiple(c)];
  op.vibrato = op_vibrato(c);
  op.tremolo = op_tremolo(c);
  op.sustaining = op_sustaining(c);
  op.increment = phase_increment(ch.fnum, ch.block, op.multiple_x2);

  const unsigned ksi = key_scale_index(ch.fnum, ch.block, note_select_);
  const bool ksr = op_ksr(c);
  op.rate_attack = static_cast<uint8_t>(
      effective_rate(op_attack(op.reg_attack_decay), ksi, ksr));
  op.rate_decay = static_cast<uint8_t>(
      effective_rate(op_decay(op.reg_attack_decay), ksi, ksr));
  op.rate_release = static_cast<uint8_t>(
      effective_rate(op_release(op.reg_sustain_release), ksi, ksr));
  const unsigned sl = op_sustain(op.reg_sustain_release);
  // A sustain level unit is 16 steps, or 3 dB: 4 gives 64 steps, 12 dB. The top value 15 jumps to
  // 0x1F0, 496 steps or 93 dB, instead of 240.
  op.sustain_level = static_cast<uint16_t>(sl == 15 ? 0x1F0 : sl << 4);

  op.level_offset = static_cast<uint16_t>(
      (op_total_level(op.reg_level) << 2) +
      key_scale_level(ch.fnum, ch.block, op_ksl(op.reg_level)));
  // While selection is off the register keeps its value, which comes into use when a REG_TEST
  // write turns selection on and updates the operators.
  op.wave = wave_select_ ? op_wave(op.reg_wave) : 0;
  out_of(slot).wave = op.wave * 1024u;
  // Must follow the multiple, vibrato flag and plain increment set above, which
  // current_increment() reads.
  out_of(slot).increment = current_increment(slot);
  update_level(slot);
  // New rates or levels may set a resting envelope moving again.
  envelopes_moving_ |= 1u << slot;
}

void Chip::update_tremolo() {
  // Rises from 0 to 104, peaks at position 105 (210 - 105) and falls to 1 at position 209.
  const unsigned tri = tremolo_pos_ < TREMOLO_POSITIONS / 2
                           ? tremolo_pos_
                           : TREMOLO_POSITIONS - tremolo_pos_;
  const unsigned tremolo = tri >> (tremolo_deep_ ? 2 : 4);
  // The shift makes neighbouring positions share a value, four of them at the deep setting, so
  // many steps change no level.
  if (tremolo == tremolo_) return;
  tremolo_ = tremolo;
  for (unsigned s = 0; s < 18; ++s) {
    if (ops_[s].tremolo) update_level(s);
  }
}

void Chip::update_level(unsigned slot) {
  const OperatorState& op = ops_[slot];
  // The sum can pass the 9-bit range, as when a released operator at 511 also has a level offset,
  // hence the clamp.
  unsigned e = op.attenuation + op.level_offset + (op.tremolo ? tremolo_ : 0);
  if (e > ENVELOPE_MAX) e = ENVELOPE_MAX;
  out_of(slot).level = e << ENVELOPE_SHIFT;
}

uint32_t Chip::current_increment(unsigned slot) const {
  const OperatorState& op = ops_[slot];
  if (!op.vibrato) return op.increment << PHASE_SHIFT;
  // Vibrato bends the F-number before the block and multiple apply.
  const ChannelState& ch = channels_[channel_of_slot(slot)];
  const int fnum = static_cast<int>(ch.fnum) +
                   vibrato_offset(ch.fnum, vibrato_pos_, vibrato_deep_);
  return phase_increment(static_cast<unsigned>(fnum), ch.block, op.multiple_x2) << PHASE_SHIFT;
}

void Chip::update_vibrato() {
  for (unsigned s = 0; s < 18; ++s) {
    if (ops_[s].vibrato) out_of(s).increment = current_increment(s);
  }
}

void Chip::update_channel_operators(unsigned ch) {
  update_operator(MODULATOR_SLOT[ch]);
  update_operator(CARRIER_SLOT[ch]);
}

void Chip::update_keys() {
  for (unsigned ch = 0; ch < 9; ++ch) {
    const bool on = ch_key_on(channels_[ch].reg_key_block);
    ops_[MODULATOR_SLOT[ch]].key_channel = on;
    ops_[CARRIER_SLOT[ch]].key_channel = on;
  }
  // With rhythm mode off the drum keys count as up, so leaving the mode releases drums that are
  // still held.
  const uint8_t k = rhythm_ ? rhythm_keys_ : 0;
  // Bass drum: both operators of channel 6; the other four one each.
  ops_[12].key_rhythm = k & KEY_BASS_DRUM;
  ops_[15].key_rhythm = k & KEY_BASS_DRUM;
  ops_[16].key_rhythm = k & KEY_SNARE;
  ops_[14].key_rhythm = k & KEY_TOM;
  ops_[17].key_rhythm = k & KEY_CYMBAL;
  ops_[13].key_rhythm = k & KEY_HIHAT;
  for (unsigned s = 0; s < 18; ++s) {
    OperatorState& op = ops_[s];
    // Either source holds the key. If channel 6 and the bass drum both key slot 12, letting go of
    // one neither releases nor restarts it.
    const bool want = op.key_channel || op.key_rhythm;
    // Only edges act: writing a key-on bit that is already set does not restart the note.
    if (want != op.keyed) {
      if (want) {
        // A key-on restarts the phase from zero.
        envelope_key_on(op);
        out_of(s).phase = 0;
      } else {
        envelope_key_off(op);
      }
      // A fast attack has just set the attenuation to 0, so the output level must follow at once.
      update_level(s);
      envelopes_moving_ |= 1u << s;
    }
    op.keyed = want;
  }
}

void Chip::write_operator_register(uint8_t base, unsigned slot, uint8_t value) {
  OperatorState& op = ops_[slot];
  switch (base) {
    case REG_CHARACTER: op.reg_character = value; break;
    case REG_LEVEL: op.reg_level = value; break;
    case REG_ATTACK_DECAY: op.reg_attack_decay = value; break;
    case REG_SUSTAIN_RELEASE: op.reg_sustain_release = value; break;
    case REG_WAVE: op.reg_wave = value; break;
  }
  update_operator(slot);
}

void Chip::write_register(uint8_t reg, uint8_t value) {
  regs_[reg] = value;
  if (reg == REG_TEST) {
    wave_select_ = wave_select_enable(value);
    for (unsigned s = 0; s < 18; ++s) update_operator(s);
    return;
  }
  if (reg == REG_TIMER1) return timers_.set_preset1(value);
  if (reg == REG_TIMER2) return timers_.set_preset2(value);
  if (reg == REG_TIMER_CONTROL) return timers_.control(value);
  if (reg == REG_MODE) {
    note_select_ = note_select(value);
    for (unsigned s = 0; s < 18; ++s) update_operator(s);
    return;
  }
  if (reg == REG_RHYTHM) {
    tremolo_deep_ = tremolo_deep(value);
    update_tremolo();
    if (vibrato_deep_ != vibrato_deep(value)) {
      vibrato_deep_ = vibrato_deep(value);
      update_vibrato();
    }
    rhythm_ = rhythm_mode(value);
    rhythm_keys_ = value & 0x1F;
    update_keys();
    return;
  }
  // The top three bits pick the register group and the low five the operator: 0x43 is group 0x40,
  // offset 3. Offsets for which slot_of_offset() gives a negative number are ignored.
  const uint8_t op_base = reg & 0xE0;
  if (op_base == REG_CHARACTER || op_base == REG_LEVEL ||
      op_base == REG_ATTACK_DECAY || op_base == REG_SUSTAIN_RELEASE ||
      op_base == REG_WAVE) {
    const int slot = slot_of_offset(reg & 0x1F);
    if (slot >= 0) write_operator_register(op_base, static_cast<unsigned>(slot), value);
    return;
  }
  const uint8_t ch_base = reg & 0xF0;
  const unsigned ch = reg & 0x0F;
  if (ch > 8) return;
  ChannelState& c = channels_[ch];
  if (ch_base == REG_FNUM_LOW || ch_base == REG_KEY_BLOCK) {
    if (ch_base == REG_FNUM_LOW) c.reg_fnum_low = value;
    else c.reg_key_block = value;
    // The F-number is built from both registers, so a write to either one combines it with the
    // other's stored byte.
    c.fnum = ch_fnum(c.reg_fnum_low, c.reg_key_block);
    c.block = ch_block(c.reg_key_block);
    // Must come before update_keys(): envelope_key_on() looks at the attack rate, which depends on
    // the new block and F-number.
    update_channel_operators(ch);
    if (ch_base == REG_KEY_BLOCK) update_keys();
  } else if (ch_base == REG_FEEDBACK) {
    c.reg_feedback = value;
    c.feedback = ch_feedback(value);
    c.additive = ch_additive(value);
  }
}

void Chip::run_until(uint64_t when) {
  const size_t cap = queue_.size();
  // A sample due exactly at `when` is left for later, so a write at that moment still shapes it.
  // From 0 to 576 this makes the samples at 0 and 288.
  while (next_sample_time_ < when) {
    const int16_t s = render_sample();
    if (queue_count_ == cap) {
      // Full: the newest sample takes the oldest one's place.
      queue_[queue_head_] = s;
      // Moving the head past the overwritten place makes the new sample the last in reading order.
      if (++queue_head_ == cap) queue_head_ = 0;
      ++dropped_;
    } else {
      size_t tail = queue_head_ + queue_count_;
      if (tail >= cap) tail -= cap;
      queue_[tail] = s;
      ++queue_count_;
    }
    next_sample_time_ += host::OPL_SAMPLE_CYCLES;
  }
}

size_t Chip::take(int16_t* out, size_t max) {
  const size_t cap = queue_.size();
  const size_t n = max < queue_count_ ? max : queue_count_;
  // At most two runs: up to the end of the ring, then from its start.
  const size_t first = n < cap - queue_head_ ? n : cap - queue_head_;
  std::copy_n(queue_.begin() + static_cast<std::ptrdiff_t>(queue_head_), first, out);
  std::copy_n(queue_.begin(), n - first, out + first);
  queue_head_ += n;
  if (queue_head_ >= cap) queue_head_ -= cap;
  queue_count_ -= n;
  return n;
}

void Chip::generate(int16_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = render_sample();
  // These samples bypass the queue. Moving the clock on keeps run_until() from making the same
  // stretch of time again.
  next_sample_time_ += n * host::OPL_SAMPLE_CYCLES;
}

template <unsigned count>
int32_t Chip::melodic_channels() {
  const uint16_t* wave = tables_.wave;
  const int16_t* sign = tables_.wave_sign;
  const uint16_t* exp_out = tables_.exp_out;
  // All modulators first, then all carriers: the channels are independent
  // of each other, so their chains of table look-ups can overlap. Each
  // operator's phase moves on once it has been read.
  int mod_out[9];
  for (unsigned ch = 0; ch < count; ++ch) {
    ChannelState& c = channels_[ch];
    OperatorOutputState& m = out_[2 * ch];
    // The feedback may be negative. Unsigned addition and the mask wrap it round the 1024-entry
    // wave: phase 5 with a term of -10 reads entry 1019.
    const unsigned i =
        m.wave + (((m.phase >> PHASE10_SHIFT) + static_cast<unsigned>(feedback_term(c))) & 0x3FF);
    m.phase += m.increment;
    mod_out[ch] = operator_value(exp_out, wave[i], sign[i], m.level);
    // The history shifts only after feedback_term() has used the two earlier outputs.
    c.out_prev = c.out_last;
    c.out_last = mod_out[ch];
  }
  int32_t mix = 0;
  for (unsigned ch = 0; ch < count; ++ch) {
    OperatorOutputState& k = out_[2 * ch + 1];
    // An additive channel sends its modulator straight to the mix and leaves the carrier's phase
    // alone; otherwise the modulator is heard only through the carrier's phase.
    const bool additive = channels_[ch].additive;
    const unsigned i =
        k.wave + (((k.phase >> PHASE10_SHIFT) +
                   (additive ? 0u : static_cast<unsigned>(mod_out[ch]))) & 0x3FF);
    k.phase += k.increment;
    mix += operator_value(exp_out, wave[i], sign[i], k.level) + (additive ? mod_out[ch] : 0);
  }
  return mix;
}

int16_t Chip::render_sample() {
  const uint32_t counter = static_cast<uint32_t>(sample_count_);
  if (counter % TREMOLO_STEP_SAMPLES == 0 && sample_count_ != 0) {
    tremolo_pos_ = (tremolo_pos_ + 1) % TREMOLO_POSITIONS;
    update_tremolo();
    // Looked at only on tremolo steps, so a vibrato step has to be a whole number of those to
    // change on time.
    const unsigned vibrato_pos = (counter / VIBRATO_STEP_SAMPLES) % VIBRATO_POSITIONS;
    if (vibrato_pos != vibrato_pos_) {
      vibrato_pos_ = vibrato_pos;
      update_vibrato();
    }
  }

  // Only envelopes that are not at rest need stepping.
  for (uint32_t moving = envelopes_moving_; moving; moving &= moving - 1) {
    // Takes the lowest set bit as the slot, and the loop then clears it. `moving` is a copy, so
    // dropping a resting envelope from envelopes_moving_ does not disturb the walk.
    const unsigned s = static_cast<unsigned>(__builtin_ctz(moving));
    envelope_step(ops_[s], counter);
    // Comes before the rest check, because an envelope dropped there is not stepped again and its
    // final level must already be stored.
    update_level(s);
    if (envelope_at_rest(ops_[s])) envelopes_moving_ &= ~(1u << s);
  }

  // In rhythm mode channels 6 to 8 belong to the drums, so only the first six are mixed as melody.
  int32_t mix = rhythm_ ? melodic_channels<6>() : melodic_channels<9>();
  if (rhythm_) mix += rhythm_channels();

  // The noise moves on with every sample, whether or not rhythm mode is on.
  noise_ = noise_next(noise_);
  timers_.tick(sample_count_);
  ++sample_count_;
  return clamp16(mix);
}

}  // namespace opl2_baseline
