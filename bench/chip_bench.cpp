// Rendering speed of the OPL2 emulator, reported as samples per second and
// as a multiple of the chip's real-time rate (x_realtime), with all nine
// melodic channels sounding and with rhythm mode's six voices and five
// percussion instruments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "opl2.h"
#include "opl2_port.h"

namespace {

// A voice that keeps sounding: sustaining envelope, feedback, vibrato and
// tremolo on the carrier so every stage of the operator path runs.
void program_voice(opl2::Chip& chip, unsigned ch, unsigned fnum, unsigned block) {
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
      benchmark::Counter(samples / opl2::SAMPLE_RATE, benchmark::Counter::kIsRate);
}

void run(benchmark::State& state, opl2::Chip& chip) {
  std::vector<int16_t> buf(4096);
  for (auto _ : state) {
    chip.generate(buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, static_cast<double>(state.iterations()) * buf.size());
}

void program_nine(opl2::Chip& chip) {
  chip.write_register(0x01, 0x20);
  chip.write_register(0xBD, 0xC0);
  for (unsigned ch = 0; ch < 9; ++ch) program_voice(chip, ch, 0x200 + 37 * ch, 2 + ch % 4);
}

void BM_NineMelodicChannels(benchmark::State& state) {
  opl2::Chip chip;
  program_nine(chip);
  run(state, chip);
}
BENCHMARK(BM_NineMelodicChannels);

// The audio path: bus time moves on, the chip renders into its queue, and
// the samples are taken out in blocks of 1024.
void BM_NineMelodicChannelsQueued(benchmark::State& state) {
  host::Opl2Port chip;
  // Programmed through the ports before any time has passed.
  opl2::Chip direct;
  program_nine(direct);
  for (unsigned r = 0; r < 256; ++r) {
    chip.write(0x388, uint8_t(r), 0);
    chip.write(0x389, direct.register_value(uint8_t(r)), 0);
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
BENCHMARK(BM_NineMelodicChannelsQueued);

void BM_RhythmMode(benchmark::State& state) {
  opl2::Chip chip;
  program_nine(chip);
  // Channels 6-8 become the percussion: key them off as melodic voices
  // and key all five instruments through register 0xBD.
  for (unsigned ch = 6; ch < 9; ++ch) chip.write_register(0xB0 + ch, 0x0A);
  chip.write_register(0xBD, 0xFF);  // deep LFOs, rhythm mode, all five keys
  run(state, chip);
}
BENCHMARK(BM_RhythmMode);

}  // namespace
