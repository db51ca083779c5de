// Jumping the noise register ahead by whole samples: the powers of the
// linear map of one sample's 18 shifts, each as the images of the 23 bits.
#include "chip/rhythm.h"

namespace chip {

namespace {

constexpr unsigned NOISE_BITS = 23;
constexpr unsigned POWERS = 64;

struct NoisePowers {
  uint32_t image[POWERS][NOISE_BITS];  // power k: 2^k samples
};

uint32_t apply(const uint32_t* image, uint32_t s) {
  uint32_t out = 0;
  for (unsigned b = 0; b < NOISE_BITS; ++b) {
    if (s & (1u << b)) out ^= image[b];
  }
  return out;
}

NoisePowers make_powers() {
  NoisePowers p{};
  for (unsigned b = 0; b < NOISE_BITS; ++b) p.image[0][b] = noise_after_sample(1u << b);
  for (unsigned k = 1; k < POWERS; ++k) {
    for (unsigned b = 0; b < NOISE_BITS; ++b)
      p.image[k][b] = apply(p.image[k - 1], p.image[k - 1][b]);
  }
  return p;
}

}  // namespace

uint32_t noise_after_samples(uint32_t s, uint64_t samples) {
  if (s == 0) {
    if (samples == 0) return s;
    s = noise_after_sample(s);
    --samples;
  }
  static const NoisePowers powers = make_powers();
  for (unsigned k = 0; samples; ++k, samples >>= 1) {
    if (samples & 1) s = apply(powers.image[k], s);
  }
  return s;
}

}  // namespace chip
