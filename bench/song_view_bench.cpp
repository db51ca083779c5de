// Speed of scrtool draw and export on the largest song the player loads:
// 30,000 bytes in rhythm mode, all eleven voices playing, with an
// instrument change before every fourth note (each one a marker and a
// label to draw). Building the timeline, drawing it as PNG and as SVG,
// and writing the MIDI file, each in memory. Also writes the song to a
// file for timing the whole scrtool process:
//   song_view_bench --write-song <file>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "player/startup.h"
#include "songdata/song_writer.h"
#include "tools/midiexport/midi_export.h"
#include "tools/pianoroll/piano_roll.h"
#include "tools/songtimeline/song_timeline.h"

namespace {

constexpr size_t SONG_BYTES = 30000;

std::vector<uint8_t> largest_song() {
  std::vector<InstrumentRecord> records(16, sine_instrument(0, 8));
  std::vector<uint8_t> song = song_header(1, records);
  auto add = [&song](const std::vector<uint8_t>& e) {
    song.insert(song.end(), e.begin(), e.end());
  };
  for (int i = 0;; ++i) {
    const uint8_t voice = uint8_t(i % SONG_VOICES);
    std::vector<uint8_t> events = ev_note(voice, uint8_t(36 + (i * 7) % 60), uint16_t(1 + i % 6));
    if (i % 4 == 0) {
      const std::vector<uint8_t> change = ev_instrument(voice, uint8_t(i / 4 % records.size()));
      events.insert(events.begin(), change.begin(), change.end());
    }
    if (voice == SONG_VOICES - 1) {
      const std::vector<uint8_t> wait = ev_wait(1);
      events.insert(events.end(), wait.begin(), wait.end());
    }
    if (song.size() + events.size() + EV_END_SIZE > SONG_BYTES) break;
    add(events);
  }
  while (song.size() + EV_WAIT_SIZE + EV_END_SIZE <= SONG_BYTES) add(ev_wait(1));
  while (song.size() + EV_END_SIZE < SONG_BYTES) song.push_back(EV_END);  // fill: never read
  add(ev_end());
  return song;
}

const std::vector<uint8_t> song = largest_song();

songtimeline::Timeline build() {
  return songtimeline::build(song.data(), song.size(), SCRPLAY_LOOP_GAP, 1);
}

void timeline_of_30000_bytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(build().notes.data());
  const songtimeline::Timeline t = build();
  state.counters["notes"] = double(t.notes.size());
  state.counters["instrument_changes"] = double(t.instruments.size());
}
BENCHMARK(timeline_of_30000_bytes)->Unit(benchmark::kMillisecond);

void draw(benchmark::State& state, pianoroll::Format f) {
  const songtimeline::Timeline t = build();
  const pianoroll::Layout l = pianoroll::lay_out(t, pianoroll::DEFAULT_WIDTH);
  std::vector<uint8_t> out;
  std::string error;
  for (auto _ : state) {
    if (!pianoroll::draw(t, l, "bench", f, out, error)) state.SkipWithError(error.c_str());
  }
  state.counters["bytes_out"] = double(out.size());
}
void draw_png_of_30000_bytes(benchmark::State& state) { draw(state, pianoroll::Format::png); }
void draw_svg_of_30000_bytes(benchmark::State& state) { draw(state, pianoroll::Format::svg); }
BENCHMARK(draw_png_of_30000_bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(draw_svg_of_30000_bytes)->Unit(benchmark::kMillisecond);

void export_midi_of_30000_bytes(benchmark::State& state) {
  const songtimeline::Timeline t = build();
  size_t bytes = 0;
  for (auto _ : state) bytes = midiexport::export_midi(t, "bench").size();
  state.counters["bytes_out"] = double(bytes);
}
BENCHMARK(export_midi_of_30000_bytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-song") == 0) {
    std::FILE* f = std::fopen(argv[2], "wb");
    const bool ok = f && std::fwrite(song.data(), 1, song.size(), f) == song.size();
    return f && std::fclose(f) == 0 && ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
