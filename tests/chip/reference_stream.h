// The chip's reference streams: register writes at chip samples, and the
// samples the YM3812 produces for them (tests/chip/reference/, made on a
// transistor-level model of the chip). Reading them and playing the
// writes through our core.
#ifndef TESTS_CHIP_REFERENCE_STREAM_H
#define TESTS_CHIP_REFERENCE_STREAM_H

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

// Reads NAME.writes and NAME.flac from `dir`.
ReferenceStream read_reference(const std::string& dir, const std::string& name);

// The core's samples for the stream's writes, as many as the reference has.
std::vector<int16_t> play_writes(const std::vector<TimedWrite>& writes, size_t count);

}  // namespace chip_test

#endif
