// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// The five percussion instruments of rhythm mode: the bass drum on
// channel 6, and the hi-hat, snare drum, tom-tom and top cymbal on the
// single operators of channels 7 and 8.
#include "bench/chip_baseline/rhythm.h"

#include "bench/chip_baseline/opl2.h"

namespace opl2_baseline {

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

int32_t Chip::rhythm_channels() {
  // Slots: 12 and 15 bass drum, 13 hi-hat, 14 tom-tom, 16 snare drum,
  // 17 top cymbal.
  ChannelState& c6 = channels_[6];

  // Bass drum: a two-operator voice; with the additive connection the
  // carrier sounds alone and the modulator is not heard.
  const int mod_out =
      out_at(12, static_cast<unsigned>(static_cast<int>(phase10(12)) + feedback_term(c6)));
  c6.out_prev = c6.out_last;
  c6.out_last = mod_out;
  const int bd = out_at(15, static_cast<unsigned>(static_cast<int>(phase10(15)) +
                                                  (c6.additive ? 0 : mod_out)));

  const RhythmPhases p = rhythm_phases(phase10(13), phase10(17), noise_ & 1);
  const int hihat = out_at(13, p.hihat);
  const int snare = out_at(16, p.snare);
  const int tom = out_at(14, phase10(14));
  const int cymbal = out_at(17, p.cymbal);

  for (unsigned i = 12; i < 18; ++i) out_[i].phase += out_[i].increment;

  // The percussion outputs enter the mix at twice the weight of a
  // melodic channel.
  return 2 * (bd + hihat + snare + tom + cymbal);
}

}  // namespace opl2_baseline
