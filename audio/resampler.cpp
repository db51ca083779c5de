// libsoxr behind a small streaming interface.
#include "audio/resampler.h"

#include <soxr.h>

namespace audio {

namespace {
// Output samples taken from soxr per call.
constexpr size_t CHUNK = 4096;
}  // namespace

struct Resampler::State {
  soxr_t soxr;
};

Resampler::Resampler(double in_rate, double out_rate) {
  // No dither on the 16-bit output: the same input always gives the same
  // samples, and silence stays exactly zero.
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t error = nullptr;
  soxr_t s = soxr_create(in_rate, out_rate, 1, &error, &io, &quality, nullptr);
  if (error) {
    if (s) soxr_delete(s);
    return;
  }
  state_ = new State{s};
}

Resampler::~Resampler() {
  if (!state_) return;
  soxr_delete(state_->soxr);
  delete state_;
}

void Resampler::process(const int16_t* in, size_t n, std::vector<int16_t>& out) {
  if (!state_) return;
  // soxr may take only part of the input when its output is full, so go
  // round until all of it is in.
  while (n > 0) {
    const size_t at = out.size();
    out.resize(at + CHUNK);
    size_t used = 0;
    size_t made = 0;
    if (soxr_process(state_->soxr, in, n, &used, out.data() + at, CHUNK, &made)) {
      out.resize(at);
      return;
    }
    out.resize(at + made);
    in += used;
    n -= used;
    if (used == 0 && made == 0) return;
  }
}

void Resampler::flush(std::vector<int16_t>& out) {
  if (!state_) return;
  for (;;) {
    const size_t at = out.size();
    out.resize(at + CHUNK);
    size_t made = 0;
    soxr_process(state_->soxr, nullptr, 0, nullptr, out.data() + at, CHUNK, &made);
    out.resize(at + made);
    if (made == 0) return;
  }
}

}  // namespace audio
