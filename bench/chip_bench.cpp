// Rendering speed of the OPL2 emulator, reported as samples per second and
// as a multiple of the chip's real-time rate (x_realtime): the canon
// example's register stream as the player writes it, all nine melodic
// channels sounding, rhythm mode's six voices and five percussion
// instruments, and three reference streams of random content (a random
// song as the player writes it, random writes to every register, and notes
// keyed on and off a few samples apart). Each case runs on the core and,
// side by side in the same run, on the baseline (the core at the commit
// CHIP_BASELINE_REF names, chip.cmake), so that their ratio is measured on
// one machine under one load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "chip/opl2.h"
#include "machine/song_machine.h"
#include "opl2map/opl2_map.h"
#include "platform/host/opl2_port.h"
#include "platform/platform.h"
#include "tests/chip/reference_stream.h"
#ifdef CHIP_BENCH_BASELINE
#include "bench/chip_baseline_core.h"
#endif

namespace {

// A voice that keeps sounding: sustaining envelope, feedback, vibrato and
// tremolo on the carrier so every stage of the operator path runs.
template <class Chip>
void program_voice(Chip& chip, unsigned ch, unsigned fnum, unsigned block) {
  const uint8_t m = opl2map::OFFSET_OF_SLOT[opl2map::MODULATOR_SLOT[ch]];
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

// A register stream: writes at the chip samples they land on, and its
// length in samples.
struct Stream {
  std::vector<chip_test::TimedWrite> writes;
  size_t samples = 0;
};

// The canon's register writes, for its first minute as the host scrplay
// plays it.
const Stream& canon_stream() {
  static const Stream stream = [] {
    const size_t samples = size_t(60 * chip::SAMPLE_RATE);
    machine::SongMachine machine(false);
    machine.port().keep_register_writes(true);
    if (!machine.start_song(CANON_SONG)) {
      std::fprintf(stderr, "chip_bench: cannot load %s\n", CANON_SONG);
      std::exit(1);
    }
    machine.run_to_cycle(samples * host::OPL_SAMPLE_CYCLES);
    Stream s{{}, samples};
    for (const host::RegisterWrite& w : machine.port().register_writes()) {
      const uint64_t sample = (w.time + host::OPL_SAMPLE_CYCLES - 1) / host::OPL_SAMPLE_CYCLES;
      if (sample < samples) s.writes.push_back({sample, w.reg, w.value});
    }
    return s;
  }();
  return stream;
}

// A reference stream of the chip tests, whole.
const Stream& reference_stream(const std::string& name) {
  static std::map<std::string, Stream> streams;
  auto it = streams.find(name);
  if (it == streams.end()) {
    const chip_test::ReferenceStream ref = chip_test::read_reference(CHIP_REFERENCE_DIR, name);
    if (!ref.error.empty()) {
      std::fprintf(stderr, "chip_bench: %s\n", ref.error.c_str());
      std::exit(1);
    }
    it = streams.emplace(name, Stream{ref.writes, ref.samples.size()}).first;
  }
  return it->second;
}

template <class Chip>
void run_stream(benchmark::State& state, const Stream& stream) {
  std::vector<int16_t> buf(stream.samples);
  for (auto _ : state) {
    Chip chip;
    chip_test::play_into(chip, stream.writes, buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.counters["writes"] = double(stream.writes.size());
  report(state, static_cast<double>(state.iterations()) * stream.samples);
}

template <class Chip>
void BM_Canon(benchmark::State& state) {
  run_stream<Chip>(state, canon_stream());
}
BENCHMARK(BM_Canon<chip::Chip>)->Name("Canon")->Unit(benchmark::kMillisecond);

template <class Chip>
void BM_SongMelodic1(benchmark::State& state) {
  run_stream<Chip>(state, reference_stream("song_melodic_1"));
}
BENCHMARK(BM_SongMelodic1<chip::Chip>)->Name("SongMelodic1")->Unit(benchmark::kMillisecond);

template <class Chip>
void BM_Registers1(benchmark::State& state) {
  run_stream<Chip>(state, reference_stream("registers_1"));
}
BENCHMARK(BM_Registers1<chip::Chip>)->Name("Registers1")->Unit(benchmark::kMillisecond);

// Notes keyed on and off a few samples apart on every channel, again and
// again: key edges and envelope stages change all the time.
template <class Chip>
void BM_KeyToggle(benchmark::State& state) {
  run_stream<Chip>(state, reference_stream("keytoggle_1"));
}
BENCHMARK(BM_KeyToggle<chip::Chip>)->Name("KeyToggle")->Unit(benchmark::kMillisecond);

#ifdef CHIP_BENCH_BASELINE
using bench::BaselineChip;
BENCHMARK(BM_NineMelodicChannels<BaselineChip>)->Name("NineVoices_baseline");
BENCHMARK(BM_RhythmMode<BaselineChip>)->Name("Rhythm_baseline");
BENCHMARK(BM_Canon<BaselineChip>)->Name("Canon_baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongMelodic1<BaselineChip>)
    ->Name("SongMelodic1_baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Registers1<BaselineChip>)->Name("Registers1_baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToggle<BaselineChip>)->Name("KeyToggle_baseline")->Unit(benchmark::kMillisecond);
#endif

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
