// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// The running state of one OPL2 operator and one channel, as the phase and
// envelope generators and the output stage share it. Register fields are
// kept decoded, with the values derived from them (phase increment,
// effective rates, level offset) recomputed when a register changes.
#ifndef CHIP_BASELINE_OPERATOR_STATE_H
#define CHIP_BASELINE_OPERATOR_STATE_H

#include <cstdint>

namespace opl2_baseline {

enum class EnvelopeStage : uint8_t { attack, decay, sustain, release };

struct OperatorState {
  // Registers 0x20, 0x40, 0x60, 0x80, 0xE0 of this slot, as written.
  uint8_t reg_character = 0;
  uint8_t reg_level = 0;
  uint8_t reg_attack_decay = 0;
  uint8_t reg_sustain_release = 0;
  uint8_t reg_wave = 0;

  // Phase generator.
  uint32_t increment = 0;  // per sample, without vibrato
  uint8_t multiple_x2 = 1;
  bool vibrato = false;

  // Envelope generator: 9-bit attenuation in 0.1875 dB steps.
  EnvelopeStage stage = EnvelopeStage::release;
  uint16_t attenuation = 0x1FF;
  uint16_t sustain_level = 0;  // attenuation where decay ends
  uint8_t rate_attack = 0;     // effective rates 0-63, key scaling included
  uint8_t rate_decay = 0;
  uint8_t rate_release = 0;
  bool sustaining = false;
  bool tremolo = false;
  uint16_t level_offset = 0;  // total level plus key-scale level, in steps

  uint8_t wave = 0;  // waveform in use (0 while selection is disabled)

  // Keyed by the channel's key-on bit or by a rhythm key bit.
  bool key_channel = false;
  bool key_rhythm = false;
  bool keyed = false;
};

// What the output stage reads of an operator on every sample, kept apart
// and small so that the sample loop touches little memory.
struct OperatorOutputState {
  // The 19-bit phase accumulator, held in the top 19 bits so that it wraps
  // by itself; its top 10 bits address the wave.
  uint32_t phase = 0;
  uint32_t increment = 0;  // per sample, at the current vibrato position, << 13
  uint32_t level = 0;      // attenuation with levels and tremolo, clamped, << 3
  uint32_t wave = 0;       // offset of the waveform in use in the wave tables
};

struct ChannelState {
  uint8_t reg_fnum_low = 0;
  uint8_t reg_key_block = 0;
  uint8_t reg_feedback = 0;
  uint16_t fnum = 0;
  uint8_t block = 0;
  uint8_t feedback = 0;
  bool additive = false;
  // The modulator's last two outputs, for its feedback.
  int32_t out_prev = 0;
  int32_t out_last = 0;
};

}  // namespace opl2_baseline

#endif
