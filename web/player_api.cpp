// What the page's audio worklet asks of the C++: a song machine playing
// one song, a render quantum at a time, from any point of the song, at
// the chip's own rate or converted to the rate the audio context runs at
// (audio/resampler.h), with the voices the page mutes left out of the
// chip's sum and each voice's level metered. Seeking back starts a machine afresh on the song's
// image and runs it to the point, so every position sounds exactly as
// playing up to it would.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/resampler.h"
#include "chip/chip_rate.h"
#include "machine/song_machine.h"
#include "rendering/voices.h"
#include "songinput/input_file.h"

namespace {

std::vector<uint8_t> song;
std::unique_ptr<machine::SongMachine> machine_now;
std::vector<int16_t> samples;
std::vector<float> output;

// The context's rate when it is not the chip's, and its converter: made
// afresh at each seek, and counting the output since, which tells where
// in the song the next output sample stands.
double context_rate = 0;
std::unique_ptr<audio::Resampler> converter;
std::vector<int16_t> converted;  // made, not yet handed out
uint64_t converted_from = 0;     // the chip sample the converter started at
uint64_t handed_out = 0;         // output samples handed out since then
bool flushed = false;

void restart_converter() {
  converted.clear();
  handed_out = 0;
  flushed = false;
  converted_from = machine_now ? machine_now->samples() : 0;
  converter = context_rate > 0 ? std::make_unique<audio::Resampler>(chip::SAMPLE_RATE, context_rate)
                               : nullptr;
}

// Where the next output sample stands in the song, in chip samples.
uint64_t heard_position() {
  if (!converter) return machine_now ? machine_now->samples() : 0;
  return converted_from + uint64_t(double(handed_out) * chip::SAMPLE_RATE / context_rate);
}

// The voices left out of the sum (a bit per voice), and the meters: kept
// across the machines a seek starts.
uint16_t muted_voices = 0;
uint16_t peaks[chip::Chip::VOICES] = {};

bool start() {
  machine_now.reset();  // one machine at a time: the host platform is one PC
  machine_now = std::make_unique<machine::SongMachine>(true);
  machine_now->port().set_muted_voices(muted_voices);
  machine_now->port().set_voice_meters(true);
  if (machine_now->start_song(song.data(), song.size())) return true;
  machine_now.reset();
  return false;
}

}  // namespace

extern "C" {

// Reads the song file at `path` and starts it from its beginning; 0 if
// the player cannot load it.
EMSCRIPTEN_KEEPALIVE int player_open(const char* path) {
  songinput::InputFile file = songinput::read_song_input(path);
  song = std::move(file.bytes);  // the machine loads it by the player's rule
  const bool ok = start();
  restart_converter();
  return ok;
}

// The rate the context runs at; 0 (or the chip's) for the chip's own.
EMSCRIPTEN_KEEPALIVE void player_set_rate(double rate) {
  context_rate = rate == chip::SAMPLE_RATE || std::fabs(rate - chip::SAMPLE_RATE) < 0.5 ? 0 : rate;
  restart_converter();
}

// The next `n` samples at the context's rate as floats of full scale 1
// into player_output(), the song ending at chip sample `end` (0: it plays
// on); returns how many there are (fewer than `n` once it has ended).
EMSCRIPTEN_KEEPALIVE int player_render(int n, double end_sample) {
  const uint64_t end = uint64_t(end_sample);
  output.assign(size_t(n), 0);
  if (!machine_now) return n;
  size_t made = 0;
  if (!converter) {
    uint64_t take = uint64_t(n);
    if (end) take = std::min(take, end > machine_now->samples() ? end - machine_now->samples() : 0);
    samples.assign(size_t(take), 0);
    machine_now->render(samples.data(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) output[i] = float(samples[i]) / 32768.0f;
    return int(take);
  }
  // Converted: the machine runs on a stretch at a time until the converter
  // has the quantum; at the end the converter gives up what it holds.
  constexpr size_t STRETCH = 256;
  while (converted.size() < size_t(n) && !flushed) {
    uint64_t take = STRETCH;
    if (end) take = std::min(take, end > machine_now->samples() ? end - machine_now->samples() : 0);
    if (take == 0) {
      converter->flush(converted);
      flushed = true;
      break;
    }
    samples.assign(size_t(take), 0);
    machine_now->render(samples.data(), samples.size());
    converter->process(samples.data(), samples.size(), converted);
  }
  made = std::min(converted.size(), size_t(n));
  for (size_t i = 0; i < made; ++i) output[i] = float(converted[i]) / 32768.0f;
  converted.erase(converted.begin(), converted.begin() + ptrdiff_t(made));
  handed_out += made;
  return int(made);
}

EMSCRIPTEN_KEEPALIVE const float* player_output() { return output.data(); }

// A VGM file's chip samples (`n` of them at `at`), converted to the
// context's rate in place of them; returns how many there are now.
EMSCRIPTEN_KEEPALIVE int player_convert_samples(int16_t* at, int n) {
  if (context_rate <= 0) return n;
  audio::Resampler r(chip::SAMPLE_RATE, context_rate);
  std::vector<int16_t> out;
  r.process(at, size_t(n), out);
  r.flush(out);
  samples = std::move(out);
  return int(samples.size());
}

// Where the samples player_convert_samples() made are.
EMSCRIPTEN_KEEPALIVE const int16_t* player_converted_samples() { return samples.data(); }

// Leaves the voices of `mask` (a bit per voice, the song's voice numbers)
// out of the chip's sum from the next sample on; 0 if the mask names a
// voice past the last.
EMSCRIPTEN_KEEPALIVE int player_set_muted_voices(int mask) {
  if (mask < 0 || mask > rendering::ALL_VOICES) return 0;
  muted_voices = uint16_t(mask);
  if (machine_now) machine_now->port().set_muted_voices(muted_voices);
  return 1;
}

// The voices left out of the sum now.
EMSCRIPTEN_KEEPALIVE int player_muted_voices() { return muted_voices; }

// The voices player_voice_peaks() meters.
EMSCRIPTEN_KEEPALIVE int player_voice_count() { return int(chip::Chip::VOICES); }

// Each voice's loudest output since the last call, 0 to 32767 at the
// weight it adds to the sum (muted voices too), voice 0 first: the
// address of chip::Chip::VOICES 16-bit levels.
EMSCRIPTEN_KEEPALIVE const uint16_t* player_voice_peaks() {
  if (machine_now) {
    machine_now->port().take_voice_peaks(peaks);
  } else {
    std::fill(std::begin(peaks), std::end(peaks), uint16_t{0});
  }
  return peaks;
}

// Moves the song to chip sample `sample`; 0 if the song cannot be loaded.
EMSCRIPTEN_KEEPALIVE int player_seek(double sample) {
  const uint64_t to = uint64_t(sample);
  if (!machine_now || to < machine_now->samples()) {
    if (!start()) return 0;
  }
  machine_now->skip_to_sample(to);
  restart_converter();
  return 1;
}

// Chip samples played since the song's start (heard so far, when
// converted).
EMSCRIPTEN_KEEPALIVE double player_position() { return double(heard_position()); }

// Chip samples the machine has run: where a seek in progress stands.
EMSCRIPTEN_KEEPALIVE double player_machine_position() {
  return machine_now ? double(machine_now->samples()) : 0;
}

}  // extern "C"
