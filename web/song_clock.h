// The page's song time: where a pass ends, and the sequencer tick at a
// point of bus time and back, as scrplay keeps them (timer speed 1, tempo
// divisor 3, loop gap 30). Tick 0 is the first sequencer tick, made by the
// first timer interrupt after the start, as the song timeline counts.
#ifndef WEB_SONG_CLOCK_H
#define WEB_SONG_CLOCK_H

#include <cstddef>
#include <cstdint>

namespace web {

// Bus time at which `passes` whole passes of the song image end: the
// interrupt that would read the first events of the next pass.
uint64_t passes_end_cycles(const uint8_t* song, size_t size, uint32_t passes);
// Chip samples in that time, as a rendering at the chip's own rate makes.
uint64_t passes_end_samples(const uint8_t* song, size_t size, uint32_t passes);

// The tick running at bus time `cycles`, with the fraction of it gone
// (negative before the first).
double tick_at_cycles(uint64_t cycles);
// The first chip sample made once tick `tick` has begun: played up to it,
// the song has read the tick's events.
uint64_t first_sample_of_tick(uint64_t tick);
// Bus time at the end of `samples` chip samples, and in seconds.
uint64_t cycles_of_samples(uint64_t samples);
double seconds_of_samples(uint64_t samples);

}  // namespace web

#endif
