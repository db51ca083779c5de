// Rendering a song file to a sound file or a VGM file, exactly as the
// host scrplay would play it: the same start-up (timer speed 1, tempo
// divisor 3, loop gap 30), the same machine, paced by the chip's samples
// but as fast as the processor allows. Every format is streamed to its
// file as it is made, so memory stays flat however long the rendering.
// The song file is read once; each machine starts on that image.
//
// Length: `seconds` when given; `loops` whole passes when given (a pass
// runs from the start to the end event plus the loop gap, i.e. up to the
// timer interrupt that reads the song's first events again; for a stream
// that stalls on an unknown event code, to the stall plus the gap);
// otherwise one pass (two for a VGM whose stream repeats, see below).
//
// WAV and FLAC: 16-bit mono through the one sound output
// (chip_sound_output.h): the chip's own samples or converted, exactly the
// frames of the length, `fade` seconds at the end falling to silence, a
// title tag naming the song; `dac` rounds the chip's output as its DAC
// does.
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

#include "rendering/render_settings.h"

namespace rendering {

// Renders the song settings.input (or, when that is empty, the file at
// settings.input_path, read once) to settings.out_path.
RenderOutcome render_song(const RenderSettings& settings);

}  // namespace rendering

#endif
