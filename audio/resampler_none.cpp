// The rate converter of a build without libsoxr: none is ever set up.
#include "audio/resampler.h"

namespace audio {

Resampler::Resampler(double, double) {}

Resampler::~Resampler() = default;

void Resampler::process(const int16_t*, size_t, std::vector<int16_t>&) {}

void Resampler::flush(std::vector<int16_t>&) {}

}  // namespace audio
