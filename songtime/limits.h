// How much the host's tools render, play, draw or read: each bound once,
// for the libraries that enforce it and for the command line that states
// it in its help and messages.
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
