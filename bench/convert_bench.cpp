// Speed of the conversion core: one score of about 65,000 bytes (11
// voices of notes and rests with instrument changes, in rhythm mode)
// converted in memory against a small bank. Also writes the score and
// bank to files for timing the whole rolconv process:
//   convert_bench --write-files <folder>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "converter/converter_core.h"
#include "tools/rolwriter/rolwriter.h"

namespace {

const char* const names[] = {"PIANO", "STRINGS", "FLUTE", "BASS"};

rolwriter::Score big_score() {
  rolwriter::Score s;
  s.mode = 0;
  for (int v = 0; v < 11; ++v) {
    rolwriter::Voice& voice = s.voices[v];
    int16_t tick = 0;
    for (int i = 0; i < 1316; ++i) {
      int16_t duration = static_cast<int16_t>(1 + (i * 7 + v) % 4);
      int16_t note = (i % 5 == 4) ? 0 : static_cast<int16_t>(36 + (i * 5 + v * 3) % 48);
      voice.notes.push_back({note, duration});
      if (i % 32 == 0) voice.instruments.push_back({tick, names[(i / 32 + v) % 4]});
      tick = static_cast<int16_t>(tick + duration);
    }
  }
  return s;
}

rolwriter::Bank small_bank() {
  rolwriter::Bank bank;
  for (const char* name : names) {
    rolwriter::BankEntry e;
    e.name = name;
    for (size_t b = 0; b < e.data.size(); ++b) e.data[b] = static_cast<uint8_t>(b);
    bank.entries.push_back(e);
  }
  return bank;
}

const std::vector<uint8_t> score = rolwriter::write_score(big_score());
const std::vector<uint8_t> bank = rolwriter::write_bank(small_bank());

void convert_65k_score(benchmark::State& state) {
  size_t song_size = 0;
  for (auto _ : state) {
    memory_conversion c = convert_in_memory(score.data(), score.size(), bank.data(), bank.size());
    if (c.status != 0) state.SkipWithError("conversion failed");
    song_size = c.song.size();
    benchmark::DoNotOptimize(c.song.data());
  }
  state.counters["score_bytes"] = static_cast<double>(score.size());
  state.counters["song_bytes"] = static_cast<double>(song_size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * score.size()));
}
BENCHMARK(convert_65k_score)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-files") == 0) {
    std::string dir = argv[2];
    bool ok = rolwriter::save_file(dir + "/bench.rol", score) &&
              rolwriter::save_file(dir + "/bench.bnk", bank);
    return ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
