// Rendering speed of the OPL2 emulator, reported as samples per second and
// as a multiple of the chip's real-time rate (x_realtime): the canon
// example's register stream as the player writes it, all nine melodic
// channels sounding, and rhythm mode's six voices and five percussion
// instruments. Each case runs on the core and, side by side in the same
// run, on the baseline (the core before it was made sample-exact), so
// that their ratio is measured on one machine under one load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/chip_baseline/opl2.h"
#include "chip/opl2.h"
#include "platform/host/opl2_port.h"
#include "platform/platform.h"
#include "machine/song_machine.h"

namespace {

// A voice that keeps sounding: sustaining envelope, feedback, vibrato and
// tremolo on the carrier so every stage of the operator path runs.
template <class Chip>
void program_voice(Chip& chip, unsigned ch, unsigned fnum, unsigned block) {
  static const uint8_t modulator_offset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
  const uint8_t m = modulator_offset[ch];
  const uint8_t c = static_cast<uint8_t>(m + 3);
  chip.write_register(0x20 + m, 0x21);
  chip.write_register(0x20 + c, 0xE1);
  chip.write_register(0x40 + m, 0x10);
  chip.write_register(0x40 + c, 0x00);
  chip.write_register(0x60 + m, 0xF2);
  chip.write_register(0x60 + c, 0xF2);
  chip.write_register(0x80 + m, 0x24);
  chip.write_register(0x80 + c, 0x24);
  chip.write_register(0xE0 + m, ch % 4);
  chip.write_register(0xE0 + c, 0x00);
  chip.write_register(0xC0 + ch, 0x0A);
  chip.write_register(0xA0 + ch, fnum & 0xFF);
  chip.write_register(0xB0 + ch, 0x20 | (block << 2) | (fnum >> 8));
}

void report(benchmark::State& state, double samples) {
  state.counters["samples_per_s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
  state.counters["x_realtime"] =
      benchmark::Counter(samples / chip::SAMPLE_RATE, benchmark::Counter::kIsRate);
}

template <class Chip>
void run(benchmark::State& state, Chip& chip) {
  std::vector<int16_t> buf(4096);
  for (auto _ : state) {
    chip.generate(buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, static_cast<double>(state.iterations()) * buf.size());
}

template <class Chip>
void program_nine(Chip& chip) {
  chip.write_register(0x01, 0x20);
  chip.write_register(0xBD, 0xC0);
  for (unsigned ch = 0; ch < 9; ++ch) program_voice(chip, ch, 0x200 + 37 * ch, 2 + ch % 4);
}

template <class Chip>
void BM_NineMelodicChannels(benchmark::State& state) {
  Chip chip;
  program_nine(chip);
  run(state, chip);
}
BENCHMARK(BM_NineMelodicChannels<chip::Chip>)->Name("NineVoices");
BENCHMARK(BM_NineMelodicChannels<opl2_baseline::Chip>)->Name("NineVoices_baseline");

template <class Chip>
void BM_RhythmMode(benchmark::State& state) {
  Chip chip;
  program_nine(chip);
  // Channels 6-8 become the percussion: key them off as melodic voices
  // and key all five instruments through register 0xBD.
  for (unsigned ch = 6; ch < 9; ++ch) chip.write_register(0xB0 + ch, 0x0A);
  chip.write_register(0xBD, 0xFF);  // deep LFOs, rhythm mode, all five keys
  run(state, chip);
}
BENCHMARK(BM_RhythmMode<chip::Chip>)->Name("Rhythm");
BENCHMARK(BM_RhythmMode<opl2_baseline::Chip>)->Name("Rhythm_baseline");

// The canon's register writes, each at the chip sample it lands on, for
// its first minute as the host scrplay plays it.
struct TimedWrite {
  uint64_t sample;
  uint8_t reg, value;
};
constexpr uint64_t CANON_SAMPLES = uint64_t(60 * chip::SAMPLE_RATE);

const std::vector<TimedWrite>& canon_writes() {
  static const std::vector<TimedWrite> writes = [] {
    machine::SongMachine machine(false);
    machine.chip().keep_register_writes(true);
    if (!machine.start_song(CANON_SONG)) {
      std::fprintf(stderr, "chip_bench: cannot load %s\n", CANON_SONG);
      std::exit(1);
    }
    machine.run_to_cycle(CANON_SAMPLES * host::OPL_SAMPLE_CYCLES);
    std::vector<TimedWrite> out;
    for (const host::RegisterWrite& w : machine.chip().register_writes()) {
      const uint64_t sample = (w.time + host::OPL_SAMPLE_CYCLES - 1) / host::OPL_SAMPLE_CYCLES;
      if (sample < CANON_SAMPLES) out.push_back({sample, w.reg, w.value});
    }
    return out;
  }();
  return writes;
}

template <class Chip>
void BM_Canon(benchmark::State& state) {
  const std::vector<TimedWrite>& writes = canon_writes();
  std::vector<int16_t> buf(CANON_SAMPLES);
  for (auto _ : state) {
    Chip chip;
    uint64_t done = 0;
    for (const TimedWrite& w : writes) {
      chip.generate(buf.data() + done, w.sample - done);
      done = w.sample;
      chip.write_register(w.reg, w.value);
    }
    chip.generate(buf.data() + done, CANON_SAMPLES - done);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.counters["writes"] = double(writes.size());
  report(state, static_cast<double>(state.iterations()) * CANON_SAMPLES);
}
BENCHMARK(BM_Canon<chip::Chip>)->Name("Canon")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Canon<opl2_baseline::Chip>)->Name("Canon_baseline")->Unit(benchmark::kMillisecond);

// The audio path: bus time moves on, the adapter renders into its queue,
// and the samples are taken out in blocks of 1024.
void BM_NineMelodicChannelsQueued(benchmark::State& state) {
  host::Opl2Port chip;
  // Programmed through the ports before any time has passed.
  chip::Chip direct;
  program_nine(direct);
  for (unsigned r = 0; r < 256; ++r) {
    chip.write(OPL_ADDRESS_PORT, uint8_t(r), 0);
    chip.write(OPL_DATA_PORT, direct.register_value(uint8_t(r)), 0);
  }
  std::vector<int16_t> buf(1024);
  uint64_t now = 0;
  for (auto _ : state) {
    now += buf.size() * host::OPL_SAMPLE_CYCLES;
    chip.run_until(now);
    benchmark::DoNotOptimize(chip.take(buf.data(), buf.size()));
    benchmark::ClobberMemory();
  }
  report(state, static_cast<double>(state.iterations()) * buf.size());
}
BENCHMARK(BM_NineMelodicChannelsQueued)->Name("NineVoices_queued");

}  // namespace
