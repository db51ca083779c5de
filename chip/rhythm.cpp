// The five percussion instruments of rhythm mode: the bass drum on
// channel 6, and the hi-hat, snare drum, tom-tom and top cymbal on the
// single operators of channels 7 and 8.
#include "rhythm.h"

#include "opl2.h"

namespace opl2 {

RhythmPhases rhythm_phases(unsigned hh, unsigned tc, unsigned noise) {
  auto bit = [](unsigned v, unsigned n) { return (v >> n) & 1; };
  // The hi-hat and the cymbal share a square-ish metallic wave: an XOR of
  // a few phase bits of both operators, which beat against each other.
  const unsigned metal =
      (bit(hh, 2) ^ bit(hh, 7)) | (bit(hh, 3) ^ bit(tc, 5)) | (bit(tc, 3) ^ bit(tc, 5));
  RhythmPhases p;
  // Hi-hat: the metallic wave picks the half, the noise one of two points
  // within it.
  p.hihat = (metal << 9) | ((metal ^ noise) ? 0xD0 : 0x34);
  // Snare drum: bit 8 of the hi-hat phase, flipped by the noise.
  const unsigned h8 = bit(hh, 8);
  p.snare = (h8 << 9) | ((h8 ^ noise) << 8);
  // Top cymbal: the metallic wave alone.
  p.cymbal = (metal << 9) | 0x80;
  return p;
}

int32_t Chip::rhythm_channels(unsigned tremolo) {
  const ChannelState& c6 = channels_[6];
  OperatorState& bd_mod = ops_[12];
  OperatorState& bd_car = ops_[15];
  OperatorState& hh = ops_[13];
  OperatorState& tt = ops_[14];
  OperatorState& sd = ops_[16];
  OperatorState& tc = ops_[17];

  // Bass drum: a two-operator voice; with the additive connection the
  // carrier sounds alone and the modulator is not heard.
  const int fb = c6.feedback ? (bd_mod.out_prev + bd_mod.out_last) >> (9 - c6.feedback) : 0;
  const int mod_out = operator_output(
      tables_, bd_mod.wave, static_cast<unsigned>(static_cast<int>(bd_mod.phase >> 9) + fb),
      envelope_level(bd_mod, tremolo));
  bd_mod.out_prev = bd_mod.out_last;
  bd_mod.out_last = mod_out;
  const int bd_phase = static_cast<int>(bd_car.phase >> 9) + (c6.additive ? 0 : mod_out);
  const int bd = operator_output(tables_, bd_car.wave, static_cast<unsigned>(bd_phase),
                                 envelope_level(bd_car, tremolo));

  const RhythmPhases p = rhythm_phases(hh.phase >> 9, tc.phase >> 9, noise_ & 1);
  const int hihat = operator_output(tables_, hh.wave, p.hihat, envelope_level(hh, tremolo));
  const int snare = operator_output(tables_, sd.wave, p.snare, envelope_level(sd, tremolo));
  const int tom = operator_output(tables_, tt.wave, tt.phase >> 9, envelope_level(tt, tremolo));
  const int cymbal = operator_output(tables_, tc.wave, p.cymbal, envelope_level(tc, tremolo));

  // The percussion outputs enter the mix at twice the weight of a
  // melodic channel.
  return 2 * (bd + hihat + snare + tom + cymbal);
}

}  // namespace opl2
