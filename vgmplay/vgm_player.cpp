// The chip driven by a VGM stream.
#include "vgmplay/vgm_player.h"

#include <algorithm>

#include "chip/opl2.h"
#include "songtime/limits.h"
#include "soundfiles/vgm_format.h"

namespace vgmplay {

namespace {

// Sound is made by alternating two steps: the chip generates up to the sample a write falls on,
// then takes the write. VgmCursor supplies the writes, play_vgm shifts them by the passes already
// played, and Output counts the samples made and feeds the sink. The lengths, write counts and
// refusals come from the stream's totals, without running the chip.
constexpr size_t BLOCK = 4096;

uint64_t loop_length(const VgmStream& s) { return s.looped ? s.length - s.loop_sample : 0; }
// `loops` of 0 and 1 both give a single pass; the test keeps `loops` - 1 from wrapping round at 0.
uint64_t extra_passes(const VgmStream& s, unsigned loops) {
  return s.looped && loops > 1 ? loops - 1 : 0;
}

// Generates chip samples up to (not including) `until`, block by block.
class Output {
 public:
  Output(chip::Chip& chip, const std::function<bool(const int16_t*, size_t)>& sink)
      : chip_(chip), sink_(sink) {}
  bool run_to(uint64_t until) {
    // An `until` already reached generates nothing, so writes falling on one chip sample are made
    // back to back.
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
  return chip_sample_of(stream.length + extra_passes(stream, loops) * loop_length(stream));
}

uint64_t played_writes(const VgmStream& stream, unsigned loops) {
  return stream.writes + extra_passes(stream, loops) * stream.loop_writes;
}

std::string playing_refusal(const VgmStream& stream, unsigned loops) {
  const uint64_t vgm_samples = stream.length + extra_passes(stream, loops) * loop_length(stream);
  const double seconds = double(vgm_samples) / double(soundfiles::VGM_RATE);
  if (seconds > songtime::MAX_SECONDS) {
    return "the render would last " + std::to_string(uint64_t(seconds)) +
           " seconds; at most a day (" + std::to_string(int(songtime::MAX_SECONDS)) +
           " seconds) is rendered";
  }
  const uint64_t samples = played_length(stream, loops);
  const uint64_t writes = played_writes(stream, loops);
  if (writes > samples + songtime::VGM_WRITES_BEYOND_SAMPLES) {
    return std::to_string(writes) + " register writes in " + std::to_string(samples) +
           " chip samples: more than one a sample beyond the first " +
           std::to_string(songtime::VGM_WRITES_BEYOND_SAMPLES) + ", which no chip takes";
  }
  return "";
}

void play_vgm(const VgmStream& stream, unsigned loops,
              const std::function<bool(const int16_t*, size_t)>& sink, bool dac_rounding,
              uint16_t muted_voices) {
  chip::Chip chip;
  chip.set_dac_rounding(dac_rounding);
  chip.set_muted_voices(muted_voices);
  Output out(chip, sink);
  const uint64_t passes = 1 + extra_passes(stream, loops);
  uint64_t offset = 0;  // VGM time added to the writes of this pass
  for (uint64_t pass = 0; pass < passes; ++pass) {
    VgmCursor cursor(stream, pass > 0);
    for (VgmWrite w; cursor.next(w);) {
      // With length 1000 and loop_sample 400, a write at 400 comes again at 1000, then at 1600.
      // The offset is added before the conversion, so its rounding up does not build up over the
      // passes.
      if (!out.run_to(chip_sample_of(w.sample + offset))) return;
      chip.write_register(w.reg, w.value);
    }
    offset += loop_length(stream);
  }
  // The wait after the final write is still to be generated; between passes, the next write's
  // run_to covers it.
  out.run_to(played_length(stream, loops));
}

}  // namespace vgmplay
