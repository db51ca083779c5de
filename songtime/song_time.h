// A song's time on the host, from the one clock everything derives from:
// the bus counts cycles of the PC's 14,318,180 Hz master crystal; a timer
// interrupt (INT 1Ch at the BIOS rate) comes every 65,536 periods of the
// timer's input, 786,432 cycles; a sequencer tick is `divisor` interrupts
// (3 as scrplay plays); a chip sample lasts 288 cycles. A rendering,
// scrtool play, info, the song timeline and the piano roll all convert
// through here.
#ifndef SONGTIME_SONG_TIME_H
#define SONGTIME_SONG_TIME_H

#include <cstddef>
#include <cstdint>

#include "platform/host/opl2_port.h"
#include "platform/host/port_bus.h"
#include "player/startup.h"
#include "songdata/song_length.h"

namespace songtime {

inline constexpr uint64_t BUS_HZ = host::MASTER_HZ;
inline constexpr uint64_t INTERRUPT_CYCLES = host::TICK_INTERRUPT_CYCLES;
inline constexpr uint64_t CHIP_SAMPLE_CYCLES = host::OPL_SAMPLE_CYCLES;

// Bus time of timer interrupt `k` (1 = the first after the start).
constexpr uint64_t interrupt_cycles(uint64_t k) { return k * INTERRUPT_CYCLES; }

// Bus time of the interrupt that begins pass `pass` (1 = the first, which
// begins at the first interrupt) of `interrupts_per_pass` interrupts each.
constexpr uint64_t pass_start_cycles(uint64_t pass, uint64_t interrupts_per_pass) {
  return interrupt_cycles(1 + (pass - 1) * interrupts_per_pass);
}

constexpr double seconds_of(uint64_t cycles) { return double(cycles) / double(BUS_HZ); }
// The bus time nearest to `seconds`.
uint64_t cycles_of_seconds(double seconds);

// Chip samples that end within `cycles`, and those needed to reach it.
constexpr uint64_t chip_samples_within(uint64_t cycles) { return cycles / CHIP_SAMPLE_CYCLES; }
constexpr uint64_t chip_samples_reaching(uint64_t cycles) {
  return (cycles + CHIP_SAMPLE_CYCLES - 1) / CHIP_SAMPLE_CYCLES;
}
constexpr uint64_t cycles_of_chip_samples(uint64_t samples) { return samples * CHIP_SAMPLE_CYCLES; }

// Frames of a sound at `rate` Hz that end within `cycles`.
constexpr uint64_t frames_within(uint64_t cycles, uint64_t rate) { return cycles * rate / BUS_HZ; }

// One pass of a song as scrplay plays it (its loop gap and tempo
// divisor): its length in ticks, and the timer interrupts it lasts.
struct SongPass {
  SongLength length;
  uint64_t interrupts;
};
SongPass scrplay_pass(const uint8_t* song, size_t size);

// Seconds of one sequencer tick as scrplay plays a song.
constexpr double tick_seconds() {
  return double(SCRPLAY_TEMPO_DIVISOR) * double(INTERRUPT_CYCLES) / double(BUS_HZ);
}

}  // namespace songtime

#endif
