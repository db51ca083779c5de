// Writes the seed corpora of the fuzz targets, one folder per target: the
// song images of the player's test fixtures, the scores and bank of the
// converter's test fixtures and of the examples, further scores written
// with the same writer, the songs the converter makes of the examples, and
// the register streams the player writes for all those songs, also as VGM
// files, plain and gzip; the scores again for the score model, and those
// songs as MIDI files. Run by the build:
//   fuzz_seeds <corpus folder>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "platform/host/access_recorder.h"
#include "platform/host/host_platform.h"
#include "player/sequencer.h"
#include "tests/converter/fixtures.h"
#include "tests/player/song_image.h"
#include "tests/vgmplay/vgm_fixture.h"
#include "tools/midiexport/midi_export.h"
#include "tools/rolwriter/rolwriter.h"

namespace fs = std::filesystem;

namespace {

fs::path corpus_root;
std::map<std::string, int> written;

void write_seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path dir = corpus_root / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ++written[target];
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The player target's input: divisor, gap, options, image.
Bytes player_input(int8_t divisor, int16_t gap, uint8_t options, const Bytes& image) {
  return concat(
      {Bytes{uint8_t(divisor), uint8_t(gap), uint8_t(uint16_t(gap) >> 8), options}, image});
}

// The song_load target's input: options, length (3 bytes), heap taken
// (2 bytes), content.
Bytes load_input(uint8_t options, uint32_t length, uint16_t taken, const Bytes& content) {
  return concat({Bytes{options, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                       uint8_t(taken), uint8_t(taken >> 8)},
                 content});
}

struct SongSeed {
  const char* name;
  Bytes image;
};

// The song the converter makes of an example score with the examples'
// bank.
Bytes converted(const rolwriter::Score& score) {
  const Bytes rol = rolwriter::write_score(score);
  const Bytes bank = rolwriter::write_bank(examples::example_bank());
  const memory_conversion run = convert_in_memory(rol.data(), rol.size(), bank.data(), bank.size());
  if (run.status != 0) {
    std::fprintf(stderr, "an example score does not convert: %s", run.printed.c_str());
    std::exit(1);
  }
  return run.song;
}

// Songs that keep the format's rules and some that break them.
std::vector<SongSeed> songs() {
  const InstrumentRecord a = numbered_record(1), b = numbered_record(40);
  return {
      {"worked_example", song_image(0, {a},
                                    {ev_instrument(0, 0), ev_note(0, 60, 4), ev_wait(2),
                                     ev_note(1, 67, 6), ev_wait(2), ev_note(0, 62, 4), ev_end()})},
      {"end_only", song_image(1, {}, {ev_end()})},
      {"rhythm_kit", song_image(1, {a, b},
                                {ev_instrument(6, 0), ev_instrument(7, 1), ev_instrument(8, 0),
                                 ev_instrument(9, 1), ev_instrument(10, 0), ev_note(6, 40, 1),
                                 ev_note(7, 50, 1), ev_note(8, 60, 2), ev_note(9, 70, 1),
                                 ev_note(10, 80, 3), ev_wait(3), ev_note(6, 40, 1), ev_end()})},
      {"chords", song_image(0, {a, b, numbered_record(80)},
                            {ev_instrument(0, 0), ev_instrument(1, 1), ev_instrument(2, 2),
                             ev_note(0, 19, 2), ev_note(1, 69, 2), ev_note(2, 107, 2), ev_wait(2),
                             ev_note(8, 30, 0), ev_wait(32767), ev_note(0, 31, 32768), ev_end()})},
      {"zero_and_negative_waits", song_image(0, {a},
                                             {ev_note(0, 60, 1), ev_wait(0), ev_note(1, 61, 1),
                                              ev_wait(0x8000), ev_note(2, 62, 65535), ev_end()})},
      {"out_of_table", song_image(0, {a},
                                  {ev_note(11, 60, 5), ev_note(0, 108, 5), ev_instrument(0, 1),
                                   ev_instrument(9, 0), ev_wait(1), ev_end()})},
      {"unknown_code",
       song_image(0, {}, {ev_note(0, 60, 3), Bytes{7}, ev_note(1, 60, 0), ev_end()})},
      {"no_end", song_image(0, {a}, {ev_instrument(0, 0), ev_note(0, 60, 1)})},
      {"cut_in_event", Bytes{0, 0, EV_NOTE, 0, 60}},
      {"short_table", Bytes{0, 3, 1, 2, 3}},
      {"empty", Bytes{}},
      {"fixture_worked_example", worked_example_song()},
      {"example_canon", converted(examples::canon_score())},
      {"example_rhythm", converted(examples::rhythm_score())},
  };
}

// Register writes the player makes for `image`, as chip operations: each
// write, and a run of samples after every timer call that wrote.
Bytes chip_stream(const Bytes& image, int calls) {
  host::reset();
  host::AccessRecorder recorder;
  recorder.keep_accesses(false);
  host::bus_attach(&recorder);
  Bytes ops;
  size_t seen = 0;
  auto take_writes = [&] {
    const auto& writes = recorder.register_writes();
    for (; seen < writes.size(); ++seen) {
      ops.insert(ops.end(), {0x00, writes[seen].reg, writes[seen].value});
    }
  };
  song_start(image.data(), uint16_t(image.size()), 1, 2);
  take_writes();
  for (int i = 0; i < calls; ++i) {
    song_tick();
    const size_t before = ops.size();
    take_writes();
    // Generate 16 * 64 samples, then let the queue run and read status.
    if (ops.size() != before) ops.insert(ops.end(), {0x7F, 0xBF, 0xC0});
  }
  host::bus_detach(&recorder);
  return ops;
}

void player_and_load_seeds() {
  for (const SongSeed& s : songs()) {
    write_seed("player", std::string(s.name) + "_d3_g30", player_input(3, 30, 0, s.image));
    write_seed("player", std::string(s.name) + "_d1_once_stop", player_input(1, 0, 1, s.image));
    write_seed("player", std::string(s.name) + "_d0_neg_restart", player_input(0, -1, 2, s.image));
    write_seed("song_load", s.name, load_input(0, 0, 0, s.image));
  }
  const Bytes song = songs()[0].image;
  // Files at and around the limits of the heap and of a 16-bit length.
  write_seed("song_load", "fills_heap", load_input(1, PLATFORM_HEAP_SIZE, 0, song));
  write_seed("song_load", "one_past_heap", load_input(1, PLATFORM_HEAP_SIZE + 1, 0, song));
  write_seed("song_load", "length_ffff", load_input(1, 0xFFFF, 0, song));
  write_seed("song_load", "length_10000", load_input(1, 0x10000, 0, song));
  write_seed("song_load", "length_10001", load_input(1, 0x10001, 0, song));
  write_seed("song_load", "heap_nearly_full", load_input(3, uint32_t(song.size()), 29990, song));
  write_seed(
      "song_load", "heap_exactly_enough",
      load_input(3, uint32_t(song.size()), uint16_t(PLATFORM_HEAP_SIZE - song.size()), song));
}

void chip_seeds() {
  for (const SongSeed& s : songs()) {
    if (s.image.size() > 8)
      write_seed("chip", std::string("played_") + s.name, chip_stream(s.image, 12));
  }
  // Timers: preset, start both, let time pass, read the status, reset the
  // flags.
  write_seed("chip", "timers",
             Bytes{0x00, 0x02, 0xFE, 0x00, 0x03, 0xFF, 0x00, 0x04, 0x03, 0x7F, 0xC0, 0x00, 0x04,
                   0x80, 0xC1, 0xC3, 0xC2});
  // One sustained tone with vibrato and tremolo at the deep depths, then
  // rhythm mode with every percussion key, then key-off and release.
  write_seed("chip", "tone_and_rhythm",
             Bytes{0x00, 0x01, 0x20, 0x00, 0x20, 0xE1, 0x00, 0x23, 0xE1, 0x00, 0x40, 0x00,
                   0x00, 0x43, 0x00, 0x00, 0x60, 0xF0, 0x00, 0x63, 0xF0, 0x00, 0x80, 0x0F,
                   0x00, 0x83, 0x0F, 0x00, 0xC0, 0x0F, 0x00, 0xE0, 0x03, 0x00, 0xE3, 0x02,
                   0x00, 0xA0, 0x44, 0x00, 0xB0, 0x32, 0x7F, 0x00, 0xBD, 0xFF, 0x7F, 0x00,
                   0xB0, 0x12, 0x00, 0xBD, 0x20, 0x7F, 0xBF, 0xC4, 0x08, 0x40, 0x7F});
}

// A VGM file of `commands`, the loop at command offset `loop` (0: none),
// and a GD3 tag when given.
Bytes vgm_file(const Bytes& commands, size_t loop = 0, const Bytes& gd3 = {}) {
  return vgm_test::vgm_file(commands, 3579545, loop ? uint32_t(0x80 + loop) : 0, 0x151, gd3);
}

// A GD3 tag with a title and the other ten strings empty.
Bytes gd3_tag(const std::string& title) {
  Bytes strings;
  for (char c : title) strings.insert(strings.end(), {uint8_t(c), 0});
  strings.insert(strings.end(), 2 * 11, 0);
  const uint32_t n = uint32_t(strings.size());
  return concat(
      {Bytes{'G', 'd', '3', ' ', 0, 1, 0, 0, uint8_t(n), uint8_t(n >> 8), 0, 0}, strings});
}

// The register writes the player makes for `image` over `calls` timer
// calls as VGM commands, each tick a 60 Hz frame (0x62) apart.
Bytes vgm_commands(const Bytes& image, int calls) {
  host::reset();
  host::AccessRecorder recorder;
  recorder.keep_accesses(false);
  host::bus_attach(&recorder);
  Bytes commands;
  size_t seen = 0;
  auto take_writes = [&] {
    const auto& writes = recorder.register_writes();
    for (; seen < writes.size(); ++seen)
      commands.insert(commands.end(), {0x5A, writes[seen].reg, writes[seen].value});
  };
  song_start(image.data(), uint16_t(image.size()), 1, 2);
  take_writes();
  for (int i = 0; i < calls; ++i) {
    song_tick();
    take_writes();
    commands.push_back(0x62);
  }
  host::bus_detach(&recorder);
  commands.push_back(0x66);
  return commands;
}

void vgm_seeds() {
  for (const SongSeed& s : songs()) {
    if (s.image.size() <= 8) continue;
    const Bytes commands = vgm_commands(s.image, 8);
    write_seed("vgm", std::string("played_") + s.name, vgm_file(commands, 0, gd3_tag(s.name)));
    write_seed("vgm", std::string("played_") + s.name + ".vgz",
               vgm_test::gzipped(vgm_file(commands, commands.size() / 2 / 3 * 3)));
  }
  // Every wait form, a loop on the last write, and a long wait.
  const Bytes waits{0x5A, 0x20, 0x01, 0x61, 0x2C, 0x01, 0x62, 0x63, 0x7F,
                    0x70, 0x5A, 0xB0, 0x32, 0x61, 0xFF, 0xFF, 0x66};
  write_seed("vgm", "waits_looped", vgm_file(waits, 10));
  write_seed("vgm", "waits.vgz", vgm_test::gzipped(vgm_file(waits)));
  write_seed("vgm", "two_members.vgz",
             concat({vgm_test::gzipped(vgm_file(waits)), vgm_test::gzipped(Bytes{})}));
}

// The converter target's input: the score's length, then score and bank.
Bytes converter_input(const Bytes& score, const Bytes& bank) {
  return concat({Bytes{uint8_t(score.size()), uint8_t(score.size() >> 8)}, score, bank});
}

rolwriter::BankEntry entry(const std::string& name, uint8_t seed) {
  rolwriter::BankEntry e;
  e.name = name;
  e.data = rolwriter::bank_data(numbered_record(seed));
  return e;
}

rolwriter::Voice voice(std::vector<rolwriter::Note> notes, std::optional<int16_t> note_ticks,
                       std::vector<rolwriter::InstrumentChange> instruments) {
  rolwriter::Voice v;
  v.notes = std::move(notes);
  v.note_ticks = note_ticks;
  v.instruments = std::move(instruments);
  return v;
}

void converter_seeds() {
  const Bytes bank = test_bank_bytes();
  write_seed("converter", "worked_example",
             converter_input(bytes_of(worked_example_score()), bank));
  for (const auto& [name, score] : {std::pair{"canon", examples::canon_score()},
                                    std::pair{"rhythm", examples::rhythm_score()}}) {
    write_seed("converter", std::string("example_") + name,
               converter_input(rolwriter::write_score(score),
                               rolwriter::write_bank(examples::example_bank())));
  }

  // Rhythm mode, every voice playing, names in mixed case, volume and
  // pitch events to step over, several tempo events.
  rolwriter::Score kit;
  kit.mode = 0;
  kit.tempo_events = 3;
  for (int v = 0; v < 11; ++v) {
    kit.voices[v].notes = {{int16_t(40 + v), 3}, {0, 1}, {int16_t(50 + v), 8}};
    kit.voices[v].instruments = {
        {0, v % 2 ? "Flute" : "piano"}, {4, v < 6 ? "FLUTE" : "bass"}, {9, "organ"}};
    kit.voices[v].volume_events = int16_t(v % 3);
    kit.voices[v].pitch_events = int16_t(v % 2);
  }
  write_seed("converter", "rhythm_kit", converter_input(bytes_of(kit), bank));

  // Notes that overshoot their ticks, durations of 0 and negative ones,
  // note numbers above 255, instrument events out of order and at one
  // tick, a negative note-ticks total, names only melodic mode leaves out.
  rolwriter::Score odd;
  odd.voices[0] = voice({{60, 4}, {61, 0}, {62, 4}, {63, 4}}, 10, {{3, "flute"}, {1, "PIANO"}});
  odd.voices[1] = voice({{300, -1}, {0x1FF, 6}}, 5, {{0, "piano"}, {0, "bass"}});
  odd.voices[2] = voice({}, -3, {{0, "organ"}});
  odd.voices[9] = voice({{70, 4}}, std::nullopt, {{0, "Organ"}});
  write_seed("converter", "odd_durations", converter_input(bytes_of(odd), bank));

  // Failures: a name missing from the bank, an empty bank, a short score,
  // a name record out of use, and one distinct name more than the table
  // holds.
  rolwriter::Score missing;
  missing.voices[0] = voice({{60, 2}}, std::nullopt, {{0, "nowhere"}});
  write_seed("converter", "missing_name", converter_input(bytes_of(missing), bank));
  write_seed("converter", "empty_bank", converter_input(bytes_of(worked_example_score()), Bytes{}));
  Bytes short_score = bytes_of(worked_example_score());
  short_score.resize(600);
  write_seed("converter", "short_score", converter_input(short_score, bank));
  rolwriter::Bank unused;
  unused.entries = {entry("piano", 1), entry("piano", 2)};
  unused.entries[0].in_use = 0;
  write_seed("converter", "unused_record",
             converter_input(bytes_of(worked_example_score()), rolwriter::write_bank(unused)));
  rolwriter::Score crowded;
  rolwriter::Bank crowded_bank;
  for (int i = 0; i < 256; ++i) {
    const std::string name = "n" + std::to_string(i);
    crowded.voices[i % 11].instruments.push_back({int16_t(i), name});
    if (i < 255) crowded_bank.entries.push_back(entry(name, uint8_t(i)));
  }
  crowded.voices[0].notes = {{60, 300}};
  write_seed("converter", "256_names",
             converter_input(bytes_of(crowded), rolwriter::write_bank(crowded_bank)));
  // Nothing but rests: a three-byte song.
  rolwriter::Score rests;
  rests.voices[4].notes = {{0, 6}};
  write_seed("converter", "only_rests", converter_input(bytes_of(rests), Bytes{}));
}

}  // namespace

// The score model's seeds: the score part of every converter seed.
void score_seeds() {
  for (const auto& entry : fs::directory_iterator(corpus_root / "converter")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes input((std::istreambuf_iterator<char>(in)), {});
    if (input.size() < 2) continue;
    const size_t length = std::min<size_t>(size_t(input[0] | (input[1] << 8)), input.size() - 2);
    write_seed("score", entry.path().filename().string(),
               Bytes(input.begin() + 2, input.begin() + 2 + std::ptrdiff_t(length)));
  }
}

// The MIDI import's seeds: every song seed as scrtool export writes it,
// and the same files as format 0.
void midi_seeds() {
  for (const SongSeed& s : songs()) {
    const songtimeline::Timeline t = songtimeline::build(s.image.data(), s.image.size(), 30, 1);
    Bytes midi = midiexport::export_midi(t, s.name);
    write_seed("midi", std::string(s.name) + ".mid", midi);
    midi[9] = 0;
    write_seed("midi", std::string(s.name) + "_format0.mid", midi);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  corpus_root = argv[1];
  player_and_load_seeds();
  chip_seeds();
  converter_seeds();
  vgm_seeds();
  score_seeds();
  midi_seeds();
  for (const auto& [target, count] : written) std::printf("%s: %d seeds\n", target.c_str(), count);
  return 0;
}
