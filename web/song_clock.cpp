// The page's song time, from the host's one clock (songtime/).
#include "web/song_clock.h"

#include "player/startup.h"
#include "songtime/song_time.h"

namespace web {

uint64_t passes_end_cycles(const uint8_t* song, size_t size, uint32_t passes) {
  // The end of pass N is taken as the start of pass N + 1, so one pass asks for the start of pass
  // 2.
  return songtime::pass_start_cycles(passes + 1, songtime::scrplay_pass(song, size).interrupts);
}

uint64_t passes_end_samples(const uint8_t* song, size_t size, uint32_t passes) {
  return songtime::chip_samples_within(passes_end_cycles(song, size, passes));
}

double tick_at_cycles(uint64_t cycles) {
  const double interrupts = double(cycles) / double(songtime::INTERRUPT_CYCLES);
  // Interrupt 1 begins tick 0, hence the minus 1: with divisor 3, four interrupts' cycles give (4
  // - 1) / 3 = tick 1, and zero cycles give -1/3.
  return (interrupts - 1) / double(SCRPLAY_TEMPO_DIVISOR);
}

uint64_t first_sample_of_tick(uint64_t tick) {
  // Inverts tick_at_cycles() at whole ticks: tick 2 begins at interrupt 1 + 2 * 3 = 7.
  return songtime::chip_samples_reaching(
      songtime::interrupt_cycles(1 + tick * SCRPLAY_TEMPO_DIVISOR));
}

uint64_t cycles_of_samples(uint64_t samples) { return songtime::cycles_of_chip_samples(samples); }

double seconds_of_samples(uint64_t samples) {
  return songtime::seconds_of(cycles_of_samples(samples));
}

}  // namespace web
