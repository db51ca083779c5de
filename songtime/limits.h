// How much the host's tools and the page render, play, draw or read, each
// bound once and named by what it bounds and in what: the length of a
// rendering or play (seconds, passes, loops), output rates (Hz), pictures
// (pixels), traces (calls), and the files read (bytes, by kind), for the
// libraries that enforce it and for the command line that states it in
// its help and messages.
#ifndef SONGTIME_LIMITS_H
#define SONGTIME_LIMITS_H

#include <cstddef>
#include <cstdint>

namespace songtime {

// The longest rendering or play, in seconds: a day.
inline constexpr double MAX_SECONDS = 86400;
// The most whole passes of a song (or loops of a VGM file) rendered or played.
inline constexpr uint32_t MAX_LOOPS = 10000;
// Output rates of sound files, in Hz.
inline constexpr int MIN_RATE = 1000;
inline constexpr int MAX_RATE = 384000;
// The most passes drawn or exported.
inline constexpr uint32_t MAX_PASSES = 100;
// The narrowest and widest piano roll drawn, in pixels.
inline constexpr int MIN_DRAW_WIDTH = 320;
inline constexpr int MAX_DRAW_WIDTH = 16000;
// The most calls of the timer interrupt that a trace makes.
inline constexpr double MAX_TRACE_CALLS = 1000000000;
// The longest VGM file the page plays: its samples are held whole, for
// the audio worklet (ten minutes are 60 MB).
inline constexpr double MAX_PAGE_VGM_SECONDS = 600;

// The longest song file read: no player loads 65,536 bytes or more, so a
// longer one is only reported as too long.
inline constexpr size_t SONG_READ_BYTES = 65536;
// The longest ROL score read: the converter takes a score's length as 16
// bits, so a longer one fails by its length alone.
inline constexpr size_t SCORE_READ_BYTES = 0x10000;
// The most of an instrument bank that info reads whole: more than a bank
// with 16-bit counts needs at the usual offsets. (The converter reads a
// bank by position, and the page reads only the parts it reads.)
inline constexpr size_t BANK_READ_BYTES = size_t{16} << 20;

// The largest VGM file read, and the most it may decompress to (.vgz):
// 64 MiB hold some 22 million register writes, hours of any real stream.
inline constexpr size_t MAX_VGM_BYTES = size_t{64} << 20;
// The most register writes a VGM rendering plays: one for every chip
// sample it makes (more than the chip itself can take: it needs 96 of
// its clocks, 1.33 samples, per write), plus this many at any time, which
// covers the bursts that set a chip up.
inline constexpr uint64_t VGM_WRITES_BEYOND_SAMPLES = uint64_t{1} << 20;

}  // namespace songtime

#endif
