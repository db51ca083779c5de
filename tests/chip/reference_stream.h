// The chip's reference streams: register writes at chip samples, and the
// samples the YM3812 produces for them (tests/chip/reference/, made on a
// transistor-level model of the chip). Reading them and playing the
// writes through a core.
#ifndef TESTS_CHIP_REFERENCE_STREAM_H
#define TESTS_CHIP_REFERENCE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chip_test {

struct TimedWrite {
  uint64_t sample;  // takes effect before this output sample
  uint8_t reg;
  uint8_t value;
};

struct ReferenceStream {
  std::string name;
  std::vector<TimedWrite> writes;
  std::vector<int16_t> samples;
  std::string error;  // empty when both files were read
};

// Reads a mono 16-bit sound file (FLAC, WAV) whole; the error, or empty.
std::string read_samples(const std::string& path, std::vector<int16_t>& samples);

// Reads NAME.writes and NAME.flac from `dir`.
ReferenceStream read_reference(const std::string& dir, const std::string& name);

// Plays the writes at their samples through `chip` (a fresh one), `count`
// samples into `out`: any core with write_register and generate.
template <class Chip>
void play_into(Chip& chip, const std::vector<TimedWrite>& writes, int16_t* out, size_t count) {
  size_t done = 0;
  for (const TimedWrite& w : writes) {
    if (w.sample > done) {
      const size_t upto = w.sample < count ? size_t(w.sample) : count;
      chip.generate(out + done, upto - done);
      done = upto;
    }
    chip.write_register(w.reg, w.value);
  }
  chip.generate(out + done, count - done);
}

// The core's samples for the stream's writes, as many as the reference has.
std::vector<int16_t> play_writes(const std::vector<TimedWrite>& writes, size_t count);

}  // namespace chip_test

#endif
