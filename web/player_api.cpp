// What the page's audio worklet asks of the C++: a song machine playing
// one song, a render quantum at a time, at the chip's own rate, from any
// point of the song. Seeking back starts a machine afresh on the song's
// image and runs it to the point, so every position sounds exactly as
// playing up to it would.
#include <emscripten/emscripten.h>

#include <memory>
#include <vector>

#include "machine/song_machine.h"
#include "songinput/input_file.h"

namespace {

std::vector<uint8_t> song;
std::unique_ptr<machine::SongMachine> machine_now;
std::vector<int16_t> samples;
std::vector<float> output;

bool start() {
  machine_now.reset();  // one machine at a time: the host platform is one PC
  machine_now = std::make_unique<machine::SongMachine>(true);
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
  return start();
}

// The next `n` samples as floats of full scale 1 (silence without a
// song); the pointer stays good until the next call.
EMSCRIPTEN_KEEPALIVE const float* player_render(int n) {
  samples.assign(size_t(n), 0);
  output.assign(size_t(n), 0);
  if (machine_now) machine_now->render(samples.data(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) output[i] = float(samples[i]) / 32768.0f;
  return output.data();
}

// Moves the song to chip sample `sample`; 0 if the song cannot be loaded.
EMSCRIPTEN_KEEPALIVE int player_seek(double sample) {
  const uint64_t to = uint64_t(sample);
  if (!machine_now || to < machine_now->samples()) {
    if (!start()) return 0;
  }
  machine_now->skip_to_sample(to);
  return 1;
}

// Chip samples played since the song's start.
EMSCRIPTEN_KEEPALIVE double player_position() {
  return machine_now ? double(machine_now->samples()) : 0;
}

}  // extern "C"
