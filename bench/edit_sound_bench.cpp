// The time from an edit to its sound being ready, as the page's editor
// makes it: the edit made by the score model, the score converted by the
// converter's core with its bank, and the song started on a fresh song
// machine and run to where the old one was playing (what the worklet does
// on an edit). Each iteration adds a note and the next takes it away
// again (undo), so the score stays the same size.
//   edit_sound_bench [benchmark options]
// Cases: the score (a short tune of 16 notes, or a long one of 9 voices of
// 160 notes, 79 s a pass) and the position the song is playing at, in
// seconds.
#include <benchmark/benchmark.h>

#include "converter/converter_core.h"
#include "machine/song_machine.h"
#include "scoremodel/blank_score.h"
#include "scoremodel/score_editor.h"
#include "songtime/song_time.h"

namespace {

// A bank of one instrument, the first every voice of a new score takes.
scoremodel::Bank one_instrument_bank() {
  scoremodel::BankLayout layout;
  scoremodel::BankEntry e;
  e.name = "PIANO";
  InstrumentRecord r{};
  r.mod_multiple = r.car_multiple = 1;
  r.mod_attack = r.car_attack = 15;
  r.mod_decay = r.car_decay = 4;
  r.mod_sustain = r.car_sustain = 5;
  r.mod_release = r.car_release = 5;
  r.mod_level = 28;
  e.data = scoremodel::bank_data(r);
  layout.entries.push_back(e);
  const std::vector<uint8_t> bytes = scoremodel::write_bank(layout);
  scoremodel::Bank bank;
  std::string why;
  bank.read(bytes.data(), bytes.size(), &why);
  return bank;
}

// `voices` voices of `notes` notes each, two ticks a note, one tick apart.
scoremodel::ScoreEditor score_of(const scoremodel::Bank& bank, int voices, int notes) {
  scoremodel::ScoreEditor e(scoremodel::blank_score(bank, false, songtime::tick_seconds()));
  for (int v = 0; v < voices; ++v)
    for (int i = 0; i < notes; ++i) e.add_note(v, 3 * i, 48 + (i * 5 + v * 7) % 36, 2);
  return scoremodel::ScoreEditor(e.score());  // the history left behind
}

void edit_to_sound(benchmark::State& state) {
  const scoremodel::Bank bank = one_instrument_bank();
  const int notes = int(state.range(0));
  scoremodel::ScoreEditor editor = score_of(bank, notes > 16 ? 9 : 1, notes);
  const uint64_t at = songtime::chip_samples_within(uint64_t(state.range(1)) * songtime::BUS_HZ);
  bool add = true;
  for (auto _ : state) {
    const bool made = add ? bool(editor.add_note(0, 3 * notes + 1, 60, 1)) : editor.undo();
    add = !add;
    memory_files files;
    files.score = scoremodel::write_score(editor.score());
    files.bank = bank.bytes();
    const memory_conversion song = convert_in_memory(files);
    machine::SongMachine machine(true);
    if (!made || song.status != 0 || !machine.start_song(song.song.data(), song.song.size())) {
      state.SkipWithError("the edit, conversion or start failed");
      break;
    }
    machine.skip_to_sample(at);
    benchmark::DoNotOptimize(machine.samples());
  }
}

}  // namespace

BENCHMARK(edit_to_sound)
    ->ArgNames({"notes", "at_s"})
    ->Args({16, 1})
    ->Args({160, 0})
    ->Args({160, 5})
    ->Args({160, 30})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
