// The host machine that plays a song, paced by the chip's samples.
#include "machine/song_machine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/host/host_platform.h"
#include "platform/platform.h"
#include "platform/platform_memory.h"
#include "player/startup.h"
#include "songtime/song_time.h"

namespace machine {

namespace {

// Set while a machine lives.
std::atomic<bool> machine_lives{false};

}  // namespace

// Run on, a second machine would reset the platform and the player's
// state under the first.
SongMachine::OnlyOne::OnlyOne() {
  // The exchange tests and sets the flag in one step, so of two constructors racing on different
  // threads only one sees false and goes on.
  if (!machine_lives.exchange(true)) return;
  std::fputs(
      "machine::SongMachine: a second song machine while one lives; the host platform and the "
      "player's state are one per process\n",
      stderr);
  std::abort();
}

SongMachine::OnlyOne::~OnlyOne() { machine_lives.store(false); }

SongMachine::SongMachine(bool with_chip) : port_(with_chip) {
  host::reset();
  host::bus_attach(&port_);
}

// Runs while port_ is still whole, so the bus lets go of the adapter before it is destroyed;
// only_one_, declared first, goes last and then frees the place for another machine.
SongMachine::~SongMachine() { host::bus_detach(&port_); }

bool SongMachine::start_song(const uint8_t* song, size_t size) {
  // Clamped before narrowing: a size of 2^32 + 5 would otherwise wrap to 5 and be judged as that.
  if (!song_size_loads(uint32_t(std::min<size_t>(size, UINT32_MAX)))) return false;
  auto* buffer = static_cast<uint8_t*>(platform_alloc(uint16_t(size)));
  if (!buffer) return false;
  std::copy(song, song + size, buffer);
  start_loaded(buffer, uint16_t(size));
  return true;
}

// Through the player's own loader, so that a file loads here exactly when
// scrplay would load it.
bool SongMachine::start_song(const char* path) {
  uint16_t size = 0;
  const uint8_t* song = song_load(path, &size);
  if (!song) return false;
  start_loaded(song, size);
  return true;
}

void SongMachine::start_loaded(const uint8_t* song, uint16_t size) {
  song_ = song;
  song_size_ = size;
  timer_install(SCRPLAY_TIMER_SPEED);
  song_start(song, size, SCRPLAY_TEMPO_DIVISOR, SCRPLAY_LOOP_GAP);
}

void SongMachine::render(int16_t* out, size_t n) {
  // Reckoned from the total, not added up step by step: with 1000 samples made and n = 10 the end
  // is 1010 * 288 = 290,880 cycles.
  const uint64_t end = songtime::cycles_of_chip_samples(samples_ + n);
  host::bus_advance_to(end);
  samples_ += n;
  if (!port_.sounding()) {
    std::fill(out, out + n, int16_t{0});
    return;
  }
  // The bus has already reached `end`, so the interrupts due by then have made their register
  // writes before the chip is run over the same stretch.
  port_.run_until(end);
  const size_t got = port_.take(out, n);
  std::fill(out + got, out + n, int16_t{0});
}

void SongMachine::skip_to_sample(uint64_t samples) {
  if (samples <= samples_) return;
  if (!port_.sounding()) {
    host::bus_advance_to(songtime::cycles_of_chip_samples(samples));
    samples_ = samples;
    return;
  }
  // With a chip the samples must really be made, since its state moves on with them; 10,000
  // samples go as 4096, 4096 and 1808.
  std::vector<int16_t> scratch(4096);
  while (samples_ < samples)
    render(scratch.data(), std::min<uint64_t>(scratch.size(), samples - samples_));
}

void SongMachine::run_to_cycle(uint64_t cycles) {
  if (port_.sounding()) {
    skip_to_sample(songtime::chip_samples_within(cycles));
    return;
  }
  host::bus_advance_to(cycles);
  // A cycle earlier than the samples already made must not take the count back.
  samples_ = std::max(samples_, songtime::chip_samples_within(cycles));
}

MachineState SongMachine::state() const {
  return MachineState{song_state, fm_state, timer_state, port_.registers()};
}

}  // namespace machine
