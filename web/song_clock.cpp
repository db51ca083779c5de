// Song time from the song's length, the timer's period and the chip's
// sample clock.
#include "web/song_clock.h"

#include <cmath>

#include "chip/chip_rate.h"
#include "machine/song_machine.h"
#include "platform/host/opl2_port.h"
#include "player/startup.h"
#include "songdata/song_length.h"

namespace web {

uint64_t passes_end_cycles(const uint8_t* song, size_t size, uint32_t passes) {
  const SongLength length = song_length(song, size, SCRPLAY_LOOP_GAP);
  const uint64_t per_pass = pass_interrupts(length, SCRPLAY_TEMPO_DIVISOR);
  return machine::interrupt_time(1 + uint64_t(passes) * per_pass);
}

uint64_t passes_end_samples(const uint8_t* song, size_t size, uint32_t passes) {
  return passes_end_cycles(song, size, passes) / host::OPL_SAMPLE_CYCLES;
}

double tick_at_cycles(uint64_t cycles) {
  const double interrupts = double(cycles) / double(host::TICK_INTERRUPT_CYCLES);
  return (interrupts - 1) / double(SCRPLAY_TEMPO_DIVISOR);
}

uint64_t first_sample_of_tick(uint64_t tick) {
  const uint64_t at = machine::interrupt_time(1 + tick * SCRPLAY_TEMPO_DIVISOR);
  return (at + host::OPL_SAMPLE_CYCLES - 1) / host::OPL_SAMPLE_CYCLES;
}

uint64_t cycles_of_samples(uint64_t samples) { return samples * host::OPL_SAMPLE_CYCLES; }

double seconds_of_samples(uint64_t samples) {
  return double(cycles_of_samples(samples)) / double(host::MASTER_HZ);
}

uint32_t native_file_rate() { return uint32_t(std::lround(chip::SAMPLE_RATE)); }

}  // namespace web
