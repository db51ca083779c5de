// Rendering a song file to a sound file or a VGM file, exactly as the
// host scrplay would play it: the same start-up (timer speed 1, tempo
// divisor 3, loop gap 30), the same machine, paced by the chip's samples
// but as fast as the processor allows.
//
// Length: `seconds` when given; otherwise one pass, from the start to the
// end event plus the loop gap, i.e. up to the timer interrupt that reads
// the song's first events again (for a stream that stalls on an unknown
// event code: to the stall plus the gap).
//
// WAV and FLAC: 16-bit mono at `rate` Hz, exactly floor(length * rate)
// frames. VGM: the register writes of the YM3812 with 44,100 Hz waits. Its
// loop point is set only when the register stream provably repeats: the
// machine's state (sequencer, FM driver, register file) at the start of
// the second pass equals that at the start of the third, so every pass
// from the second on makes the same writes. The file then holds the first
// two passes with the loop at the start of the second; otherwise it holds
// one pass and no loop. With `seconds` given the VGM holds that much and
// no loop point.
#ifndef RENDERING_SONG_RENDER_H
#define RENDERING_SONG_RENDER_H

#include <cstdint>
#include <functional>
#include <string>

namespace audio {

struct RenderSettings {
  std::string song_path;
  std::string out_path;
  double seconds = 0;  // 0 or less: one pass
  int rate = 44100;
  // Called now and then with the seconds rendered so far and the
  // seconds the rendering will cover, for a progress display.
  std::function<void(double done, double total)> progress;
};

struct RenderOutcome {
  bool ok = false;
  std::string error;       // why not, when !ok
  uint64_t end_cycles = 0;  // bus time at which the rendering ends
  uint64_t frames = 0;      // frames written (WAV/FLAC) or VGM samples
  bool looped = false;      // VGM: loop point set
  uint64_t loop_cycles = 0;  // VGM: bus time of the loop point
};

// The longest rendering accepted, in seconds (a full day).
inline constexpr double MAX_RENDER_SECONDS = 86400;

RenderOutcome render_song(const RenderSettings& settings);

}  // namespace audio

#endif
