// The chip driven by a VGM stream, and its rendering to a sound file.
#include "vgmplay/vgm_player.h"

#include <algorithm>
#include <vector>

#include "chip/chip_rate.h"
#include "chip/opl2.h"
#include "soundfiles/vgm_writer.h"

// The web build plays VGM streams but has no sound files or rate
// converter: the rendering to a file is the host's alone.
#ifndef __EMSCRIPTEN__
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "audio/resampler.h"
#include "soundfiles/output_file.h"
#include "soundfiles/sound_file.h"
#endif

namespace vgmplay {

namespace {

constexpr size_t BLOCK = 4096;
#ifndef __EMSCRIPTEN__
constexpr int MIN_RATE = 1000;
constexpr int MAX_RATE = 384000;
// The rate written into a file at the chip's own rate.
constexpr int CHIP_RATE_IN_FILE = static_cast<int>(chip::SAMPLE_RATE + 0.5);
#endif

uint64_t loop_length(const VgmStream& s) { return s.looped ? s.length - s.loop_sample : 0; }

// Generates chip samples up to (not including) `until`, block by block.
class Output {
 public:
  Output(chip::Chip& chip, const std::function<bool(const int16_t*, size_t)>& sink)
      : chip_(chip), sink_(sink) {}
  bool run_to(uint64_t until) {
    while (done_ < until) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(BLOCK, until - done_));
      chip_.generate(block_, n);
      done_ += n;
      if (!sink_(block_, n)) return false;
    }
    return true;
  }

 private:
  chip::Chip& chip_;
  const std::function<bool(const int16_t*, size_t)>& sink_;
  int16_t block_[BLOCK];
  uint64_t done_ = 0;
};

}  // namespace

uint64_t played_length(const VgmStream& stream, unsigned loops) {
  const uint64_t passes = loops > 1 ? loops - 1 : 0;
  return chip_sample_of(stream.length + passes * loop_length(stream));
}

void play_vgm(const VgmStream& stream, unsigned loops,
              const std::function<bool(const int16_t*, size_t)>& sink, bool dac_rounding) {
  chip::Chip chip;
  chip.set_dac_rounding(dac_rounding);
  Output out(chip, sink);
  const unsigned passes = stream.looped && loops > 1 ? loops : 1;
  uint64_t offset = 0;  // VGM time added to the writes of this pass
  for (unsigned pass = 0; pass < passes; ++pass) {
    const size_t first = pass == 0 ? 0 : stream.loop_write;
    for (size_t i = first; i < stream.writes.size(); ++i) {
      const VgmWrite& w = stream.writes[i];
      if (!out.run_to(chip_sample_of(w.sample + offset))) return;
      chip.write_register(w.reg, w.value);
    }
    offset += loop_length(stream);
  }
  out.run_to(played_length(stream, passes));
}

#ifndef __EMSCRIPTEN__
VgmRenderOutcome render_vgm_file(const VgmRenderSettings& settings) {
  VgmRenderOutcome outcome;
  auto failure = [&](std::string why) {
    outcome.error = std::move(why);
    return outcome;
  };
  const soundfiles::OutputKind kind = settings.kind != soundfiles::OutputKind::unknown
                                          ? settings.kind
                                          : soundfiles::output_kind(settings.out_path);
  if (kind != soundfiles::OutputKind::wav && kind != soundfiles::OutputKind::flac) {
    return failure("a VGM file renders to .wav or .flac only: " + settings.out_path);
  }
  const bool native = settings.rate == NATIVE_RATE;
  if (!native && (settings.rate < MIN_RATE || settings.rate > MAX_RATE)) {
    return failure("rate must be between " + std::to_string(MIN_RATE) + " and " +
                   std::to_string(MAX_RATE) + " Hz, or native");
  }
  if (settings.loops < 1) return failure("--loops takes a count of 1 or more");

  std::ifstream in(settings.vgm_path, std::ios::binary);
  if (!in) return failure("cannot open " + settings.vgm_path);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  if (in.bad()) return failure("cannot read " + settings.vgm_path);
  VgmStream stream;
  std::string error;
  if (!read_vgm(bytes.data(), bytes.size(), stream, error)) {
    return failure(settings.vgm_path + ": " + error);
  }
  // Loops beyond the day's limit would only be cut off: refuse them.
  const double loop_seconds = double(loop_length(stream)) / double(soundfiles::VGM_RATE);
  const double seconds =
      double(stream.length) / double(soundfiles::VGM_RATE) + (settings.loops - 1) * loop_seconds;
  if (seconds > MAX_VGM_SECONDS) {
    return failure("the render would last " + std::to_string(uint64_t(seconds)) +
                   " seconds; at most a day (86400 seconds) is rendered");
  }

  const int file_rate = native ? CHIP_RATE_IN_FILE : settings.rate;
  const uint64_t chip_samples = played_length(stream, settings.loops);
  const uint64_t frames =
      native ? chip_samples : uint64_t(double(chip_samples) * settings.rate / chip::SAMPLE_RATE);
  std::unique_ptr<audio::Resampler> resampler;
  if (!native) {
    resampler = std::make_unique<audio::Resampler>(chip::SAMPLE_RATE, settings.rate);
    if (!resampler->ok())
      return failure("cannot convert to " + std::to_string(settings.rate) + " Hz");
  }
  soundfiles::OutputFile out;
  if (!out.open(settings.out_path)) return failure(out.error());
  soundfiles::SoundFileWriter file;
  if (!file.open(out, kind, file_rate, frames,
                 std::filesystem::path(settings.vgm_path).stem().string())) {
    return failure(file.error());
  }
  uint64_t written = 0;
  std::vector<int16_t> converted;
  auto put = [&](const int16_t* samples, size_t n) {
    n = static_cast<size_t>(std::min<uint64_t>(n, frames - written));
    if (n > 0 && !file.write(samples, n)) return false;
    written += n;
    return true;
  };
  bool ok = true;
  play_vgm(
      stream, settings.loops,
      [&](const int16_t* samples, size_t n) {
        if (native) return ok = put(samples, n);
        converted.clear();
        resampler->process(samples, n, converted);
        return ok = put(converted.data(), converted.size());
      },
      settings.dac_rounding);
  if (ok && resampler) {
    converted.clear();
    resampler->flush(converted);
    // The converter may end a frame short of the exact length: pad.
    converted.resize(
        converted.size() + size_t(frames - std::min(frames, written + converted.size())), 0);
    ok = put(converted.data(), converted.size());
  }
  if (!ok || !file.close()) return failure(file.error());
  if (!out.close()) return failure(out.error());
  outcome.ok = true;
  outcome.chip_samples = chip_samples;
  outcome.frames = written;
  return outcome;
}
#endif

}  // namespace vgmplay
