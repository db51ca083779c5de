// Writes the seed corpora of the fuzz targets, one folder per target, from
// the song images of the player's test fixtures, scores and banks made
// here, register streams recorded from the player, and every score, bank
// and song file found in the examples folder. Run by the build:
//   fuzz_seeds <corpus folder> [<examples folder>]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "access_recorder.h"
#include "host_platform.h"
#include "score_writer.h"
#include "sequencer.h"
#include "song_image.h"

namespace fs = std::filesystem;

namespace {

using seeds::Note;
using seeds::Voice;

fs::path corpus_root;
std::map<std::string, int> written;

void write_seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path dir = corpus_root / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ++written[target];
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The player target's input: divisor, gap, options, image.
Bytes player_input(int8_t divisor, int16_t gap, uint8_t options, const Bytes& image) {
  return concat({Bytes{uint8_t(divisor), uint8_t(gap), uint8_t(uint16_t(gap) >> 8), options}, image});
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

// Songs that keep the format's rules and some that break them.
std::vector<SongSeed> songs() {
  const InstrumentRecord a = numbered_record(1), b = numbered_record(40);
  return {
      {"worked_example", song_image(0, {a}, {ev_instrument(0, 0), ev_note(0, 60, 4), ev_wait(2),
                                              ev_note(1, 67, 6), ev_wait(2), ev_note(0, 62, 4),
                                              ev_end()})},
      {"end_only", song_image(1, {}, {ev_end()})},
      {"rhythm_kit", song_image(1, {a, b}, {ev_instrument(6, 0), ev_instrument(7, 1), ev_instrument(8, 0),
                                            ev_instrument(9, 1), ev_instrument(10, 0), ev_note(6, 40, 1),
                                            ev_note(7, 50, 1), ev_note(8, 60, 2), ev_note(9, 70, 1),
                                            ev_note(10, 80, 3), ev_wait(3), ev_note(6, 40, 1), ev_end()})},
      {"chords", song_image(0, {a, b, numbered_record(80)},
                            {ev_instrument(0, 0), ev_instrument(1, 1), ev_instrument(2, 2), ev_note(0, 19, 2),
                             ev_note(1, 69, 2), ev_note(2, 107, 2), ev_wait(2), ev_note(8, 30, 0),
                             ev_wait(32767), ev_note(0, 31, 32768), ev_end()})},
      {"zero_and_negative_waits", song_image(0, {a}, {ev_note(0, 60, 1), ev_wait(0), ev_note(1, 61, 1),
                                                       ev_wait(0x8000), ev_note(2, 62, 65535), ev_end()})},
      {"out_of_table", song_image(0, {a}, {ev_note(11, 60, 5), ev_note(0, 108, 5), ev_instrument(0, 1),
                                            ev_instrument(9, 0), ev_wait(1), ev_end()})},
      {"unknown_code", song_image(0, {}, {ev_note(0, 60, 3), Bytes{7}, ev_note(1, 60, 0), ev_end()})},
      {"no_end", song_image(0, {a}, {ev_instrument(0, 0), ev_note(0, 60, 1)})},
      {"cut_in_event", Bytes{0, 0, EV_NOTE, 0, 60}},
      {"short_table", Bytes{0, 3, 1, 2, 3}},
      {"empty", Bytes{}},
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
  write_seed("song_load", "fills_heap", load_input(1, host::HEAP_SIZE, 0, song));
  write_seed("song_load", "one_past_heap", load_input(1, host::HEAP_SIZE + 1, 0, song));
  write_seed("song_load", "length_ffff", load_input(1, 0xFFFF, 0, song));
  write_seed("song_load", "length_10000", load_input(1, 0x10000, 0, song));
  write_seed("song_load", "length_10001", load_input(1, 0x10001, 0, song));
  write_seed("song_load", "heap_nearly_full", load_input(3, uint32_t(song.size()), 29990, song));
  write_seed("song_load", "heap_exactly_enough",
             load_input(3, uint32_t(song.size()), uint16_t(host::HEAP_SIZE - song.size()), song));
}

void chip_seeds() {
  for (const SongSeed& s : songs()) {
    if (s.image.size() > 8) write_seed("chip", std::string("played_") + s.name, chip_stream(s.image, 12));
  }
  // Timers: preset, start both, let time pass, read the status, reset the
  // flags.
  write_seed("chip", "timers", Bytes{0x00, 0x02, 0xFE, 0x00, 0x03, 0xFF, 0x00, 0x04, 0x03, 0x7F, 0xC0,
                                      0x00, 0x04, 0x80, 0xC1, 0xC3, 0xC2});
  // One sustained tone with vibrato and tremolo at the deep depths, then
  // rhythm mode with every percussion key, then key-off and release.
  write_seed("chip", "tone_and_rhythm",
             Bytes{0x00, 0x01, 0x20, 0x00, 0x20, 0xE1, 0x00, 0x23, 0xE1, 0x00, 0x40, 0x00, 0x00, 0x43, 0x00,
                   0x00, 0x60, 0xF0, 0x00, 0x63, 0xF0, 0x00, 0x80, 0x0F, 0x00, 0x83, 0x0F, 0x00, 0xC0, 0x0F,
                   0x00, 0xE0, 0x03, 0x00, 0xE3, 0x02, 0x00, 0xA0, 0x44, 0x00, 0xB0, 0x32, 0x7F, 0x00, 0xBD,
                   0xFF, 0x7F, 0x00, 0xB0, 0x12, 0x00, 0xBD, 0x20, 0x7F, 0xBF, 0xC4, 0x08, 0x40, 0x7F});
}

void converter_seeds() {
  std::array<Voice, 11> voices{};
  // The worked example: voice 0 with an instrument and two notes, voice 1
  // a rest and a note.
  voices[0] = Voice{8, {{60, 4}, {62, 4}}, {{0, "piano1"}}};
  voices[1] = Voice{8, {{0, 2}, {67, 6}}, {}};
  const Bytes bank = seeds::instrument_bank({{"PIANO1", true, 0}, {"brass", true, 1}, {"snare", true, 2},
                                             {"hidden", false, 0}, {"bdrum", true, 3}},
                                            4);
  write_seed("converter", "worked_example", seeds::converter_input(seeds::rol_score(1, voices), bank));

  // Rhythm mode, every voice playing, case-folded names, volume and
  // pitch events to step over, several tempo events.
  std::array<Voice, 11> kit{};
  for (int v = 0; v < 11; ++v) {
    kit[v] = Voice{12, {{40 + v, 3}, {0, 1}, {50 + v, 8}},
                   {{0, v % 2 ? "Brass" : "piano1"}, {4, v < 6 ? "BRASS" : "snare"}, {9, "bdrum"}}, v % 3, v % 2};
  }
  write_seed("converter", "rhythm_kit", seeds::converter_input(seeds::rol_score(0, kit, 3), bank));

  // Voices whose notes overshoot, durations of 0 and negative ones, note
  // numbers above 255, instrument events out of order.
  std::array<Voice, 11> odd{};
  odd[0] = Voice{10, {{60, 4}, {61, 0}, {62, 4}, {63, 4}}, {{3, "brass"}, {1, "piano1"}}};
  odd[1] = Voice{5, {{300, -1}, {0x1FF, 6}}, {{0, "piano1"}, {0, "brass"}}};
  odd[2] = Voice{-3, {}, {{0, "snare"}}};
  odd[9] = Voice{4, {{70, 4}}, {{0, "bdrum"}}};
  write_seed("converter", "odd_durations", seeds::converter_input(seeds::rol_score(1, odd, 0), bank));

  // Failures: a name missing from the bank, no bank at all, a short score.
  std::array<Voice, 11> missing{};
  missing[0] = Voice{2, {{60, 2}}, {{0, "nowhere"}}};
  write_seed("converter", "missing_name", seeds::converter_input(seeds::rol_score(1, missing), bank));
  write_seed("converter", "empty_bank", seeds::converter_input(seeds::rol_score(1, voices), Bytes{}));
  Bytes short_score = seeds::rol_score(1, voices);
  short_score.resize(600);
  write_seed("converter", "short_score", seeds::converter_input(short_score, bank));
  // Nothing but rests: a three-byte song.
  std::array<Voice, 11> rests{};
  rests[4] = Voice{6, {{0, 6}}, {}};
  write_seed("converter", "only_rests", seeds::converter_input(seeds::rol_score(0, rests), Bytes{}));
}

bool has_extension(const fs::path& p, const char* ext) {
  std::string e = p.extension().string();
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e == ext;
}

// Every file of the examples folder is a song_load seed; song files are
// player seeds too, and every score is paired with every bank.
void example_seeds(const fs::path& examples) {
  if (examples.empty() || !fs::is_directory(examples)) return;
  std::vector<fs::path> scores, banks;
  for (const auto& entry : fs::recursive_directory_iterator(examples)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    const Bytes content = read_file(p);
    if (content.size() > 0xFFFF) continue;
    const std::string name = "example_" + p.filename().string();
    write_seed("song_load", name, load_input(0, 0, 0, content));
    if (has_extension(p, ".scr")) write_seed("player", name, player_input(3, 30, 0, content));
    if (has_extension(p, ".rol")) scores.push_back(p);
    if (has_extension(p, ".bnk")) banks.push_back(p);
  }
  for (const fs::path& s : scores) {
    for (const fs::path& b : banks) {
      write_seed("converter", "example_" + s.stem().string() + "_" + b.stem().string(),
                 seeds::converter_input(read_file(s), read_file(b)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> [<examples folder>]\n", argv[0]);
    return 2;
  }
  corpus_root = argv[1];
  player_and_load_seeds();
  chip_seeds();
  converter_seeds();
  example_seeds(argc == 3 ? fs::path(argv[2]) : fs::path());
  for (const auto& [target, count] : written) std::printf("%s: %d seeds\n", target.c_str(), count);
  return 0;
}
