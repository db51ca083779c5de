// Reading the reference streams (text writes, FLAC samples through
// libsndfile) and playing them through the core.
#include "tests/chip/reference_stream.h"

#include <sndfile.h>

#include <fstream>
#include <sstream>

#include "chip/opl2.h"

namespace chip_test {

namespace {

// Appends to `writes` and stops at the first bad line, so the entries before it remain there when
// an error is returned.
std::string read_writes(const std::string& path, std::vector<TimedWrite>& writes) {
  std::ifstream in(path);
  if (!in) return "cannot open " + path;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Skipped lines are still counted, so the number in an error matches the file.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    uint64_t sample;
    unsigned reg, value;
    // The sample is decimal, the other two hex: "100 43 10" writes 0x10 to register 0x43 at sample
    // 100. Equal samples are accepted, but none may go backwards, since play_into only moves
    // forward.
    if (!(fields >> std::dec >> sample >> std::hex >> reg >> value) || reg > 0xFF || value > 0xFF ||
        (!writes.empty() && sample < writes.back().sample)) {
      return path + ":" + std::to_string(number) + ": not SAMPLE REGISTER VALUE in order";
    }
    writes.push_back({sample, uint8_t(reg), uint8_t(value)});
  }
  return "";
}

}  // namespace

std::string read_samples(const std::string& path, std::vector<int16_t>& samples) {
  // libsndfile wants the format field zero when opening for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return "cannot open " + path + ": " + sf_strerror(nullptr);
  std::string error;
  if (info.channels != 1) {
    error = path + ": not mono";
  } else {
    samples.resize(size_t(info.frames));
    // Counts frames, which equal samples because only mono gets here.
    if (sf_readf_short(file, samples.data(), info.frames) != info.frames)
      error = path + ": short read";
  }
  sf_close(file);
  return error;
}

ReferenceStream read_reference(const std::string& dir, const std::string& name) {
  ReferenceStream s;
  s.name = name;
  s.error = read_writes(dir + "/" + name + ".writes", s.writes);
  // Skipped after a failed parse, which keeps the first error.
  if (s.error.empty()) s.error = read_samples(dir + "/" + name + ".flac", s.samples);
  return s;
}

std::vector<int16_t> play_writes(const std::vector<TimedWrite>& writes, size_t count) {
  chip::Chip chip;
  std::vector<int16_t> out(count);
  // Writes at or beyond `count` still reach the chip but change no returned sample.
  play_into(chip, writes, out.data(), count);
  return out;
}

}  // namespace chip_test
