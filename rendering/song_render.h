// Rendering a song file to a sound file or a VGM file, exactly as the
// host scrplay would play it: the same start-up (timer speed 1, tempo
// divisor 3, loop gap 30), the same machine, paced by the chip's samples
// but as fast as the processor allows. Every format is streamed to its
// file as it is made, so memory stays flat however long the rendering.
//
// Length: `seconds` when given; `loops` whole passes when given (a pass
// runs from the start to the end event plus the loop gap, i.e. up to the
// timer interrupt that reads the song's first events again; for a stream
// that stalls on an unknown event code, to the stall plus the gap);
// otherwise one pass (two for a VGM whose stream repeats, see below).
//
// WAV and FLAC: 16-bit mono, exactly floor(length * rate) frames, no
// dither. At a rate within 0.01 % of the chip's own (or rate 0) the chip's
// samples are written as they are, floor(length / 288 cycles) of them,
// with the chip's rate rounded to whole hertz (49,716) in the header; any
// other rate goes through the rate converter. `fade` seconds at the end
// fall linearly to silence. A title tag names the song.
//
// VGM: the register writes of the YM3812 with 44,100 Hz waits and a GD3
// tag. Its loop point is set only when the register stream provably
// repeats: the machine's state (sequencer, FM driver, register file) at
// the start of the second pass equals that at the start of the third, so
// every pass from the second on makes the same writes. Without a length
// the file then holds the first two passes with the loop at the start of
// the second (otherwise one pass and no loop); with `loops` it holds that
// many passes, the loop at the start of the second when there are two or
// more. With `seconds` the VGM holds that much and no loop point.
#ifndef RENDERING_SONG_RENDER_H
#define RENDERING_SONG_RENDER_H

#include <cstdint>
#include <functional>
#include <string>

#include "soundfiles/sound_file.h"

namespace rendering {

struct RenderSettings {
  std::string song_path;
  std::string out_path;  // "-": standard output
  soundfiles::OutputKind kind =
      soundfiles::OutputKind::unknown;  // unknown: by out_path's extension
  double seconds = 0;                   // above 0: the length
  unsigned loops = 0;                   // above 0: the number of passes
  double fade = 0;                      // WAV/FLAC: seconds of fade-out at the end
  int rate = 44100;                     // WAV/FLAC; 0: the chip's own rate
  std::string title;                    // empty: the song file's name, without folder and extension
  // Called now and then with the seconds rendered so far and the
  // seconds the rendering will cover, for a progress display.
  std::function<void(double done, double total)> progress;
};

enum class RenderFailure {
  none,
  settings,  // the settings do not make a rendering (error says which)
  song,      // the song cannot be loaded
  output,    // the output cannot be written
  length,    // the rendering would be longer than a day or its format allows
};

struct RenderOutcome {
  bool ok = false;
  RenderFailure failure = RenderFailure::none;
  std::string error;         // why not, when !ok
  uint64_t end_cycles = 0;   // bus time at which the rendering ends
  uint64_t frames = 0;       // frames written (WAV/FLAC) or VGM samples
  int rate = 0;              // WAV/FLAC: the rate in the file's header
  bool native = false;       // WAV/FLAC: the chip's samples as they are
  bool looped = false;       // VGM: loop point set
  uint64_t loop_cycles = 0;  // VGM: bus time of the loop point
};

// The longest rendering accepted, in seconds (a full day).
inline constexpr double MAX_RENDER_SECONDS = 86400;
// Output rates accepted for sound files.
inline constexpr int MIN_RENDER_RATE = 1000;
inline constexpr int MAX_RENDER_RATE = 384000;
inline constexpr unsigned MAX_RENDER_LOOPS = 10000;

// True when `rate` is the chip's own, within 0.01 %.
bool is_native_rate(int rate);

RenderOutcome render_song(const RenderSettings& settings);

}  // namespace rendering

#endif
