// MIDI import on small files of our own: where each note lands (voice,
// tick, note, instrument), what is reported as not placed, and that the
// score converts.
#include "midiimport/midi_import.h"

#include <gtest/gtest.h>

#include <sstream>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "tests/midiimport/midi_fixture.h"

namespace {

using midi_fixture::Track;
using midiimport::ImportOptions;
using midiimport::ImportReport;

// The outcome of one import. `ok` stays false when either the reader or the importer refuses, and
// both write their reason to the same `why`, so the tests check `ok` first and print `why` when it
// fails.
struct Imported {
  scoremodel::Score score;
  ImportReport report;
  std::string why;
  bool ok = false;
};

Imported import(const std::vector<uint8_t>& bytes, ImportOptions options = {}) {
  Imported out;
  midiimport::MidiFile file;
  // A file the reader refuses never reaches the importer: `score` and `report` keep their default
  // state and `ok` stays false.
  if (!midiimport::read_midi(bytes.data(), bytes.size(), &file, &out.why)) return out;
  out.ok = midiimport::import_midi(file, options, &out.score, &out.report, &out.why);
  return out;
}

// "tick:note/length" for each note of the voice.
std::string notes_of(const scoremodel::Score& s, int voice) {
  std::vector<scoremodel::PlacedNote> notes;
  // The helper flattens the voice to one string, so a single comparison checks the start, pitch
  // and length of each note and also that no extra note is there. The address test below leaves
  // out the space before the first one.
  scoremodel::placed_notes(s.voices[static_cast<size_t>(voice)], &notes);
  std::ostringstream out;
  for (const auto& n : notes)
    out << (&n == notes.data() ? "" : " ") << n.start << ':' << n.note << '/' << n.length;
  return out.str();
}

// "tick:name" for each instrument change of the voice.
std::string instruments_of(const scoremodel::Score& s, int voice) {
  const auto& events = s.voices[static_cast<size_t>(voice)].instruments;
  std::ostringstream out;
  for (const auto& e : events)
    out << (&e == events.data() ? "" : " ") << e.tick << ':' << e.name_text();
  return out.str();
}

// Takes the score through its written form: score and example bank are serialized to bytes and
// converted in memory, and status 0 is required. On failure the converter's own output is shown.
void expect_converts(const scoremodel::Score& s) {
  const std::vector<uint8_t> rol = scoremodel::write_score(s);
  const std::vector<uint8_t> bank = rolwriter::write_bank(examples::example_bank());
  const memory_conversion c = convert_in_memory(rol.data(), rol.size(), bank.data(), bank.size());
  EXPECT_EQ(c.status, 0) << c.printed;
}

TEST(MidiImport, AChordWiderThanTheVoicesLosesItsLastNote) {
  Track t;
  // Ten keys, 50 to 59, start together at sixteenth 2 for nine melodic voices. Keys take voices in
  // the order given, so 50 + v lands on voice v and 59 is left over.
  for (uint8_t k = 0; k < 10; ++k) t.note(2, 0, uint8_t(50 + k), 4);
  const Imported r = import(midi_fixture::file({t}));
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_FALSE(r.report.rhythm);
  // The score's own tempo says what the player plays: 4 ticks a beat.
  EXPECT_NEAR(r.score.basic_tempo(), 60 / (4 * 0.16478), 0.01);
  for (int v = 0; v < 9; ++v) EXPECT_EQ(notes_of(r.score, v), "2:" + std::to_string(50 + v) + "/4");
  EXPECT_EQ(r.report.no_voice.count, 1u);
  EXPECT_EQ(r.report.no_voice.first_tick, 2);
  // Sixteenth 2 is MIDI tick 240, half a quarter note. The file sets no tempo, so the MIDI default
  // of 500000 microseconds a quarter applies: 0.5 * 0.5 s = 0.25 s.
  EXPECT_DOUBLE_EQ(r.report.no_voice.first_seconds, 0.25);
  EXPECT_EQ(r.report.notes, 9u);
  EXPECT_NE(r.report.text().find("not placed: 1 notes with no free voice"), std::string::npos)
      << r.report.text();
  expect_converts(r.score);
}

// Bass drum, snare, hi-hat, cymbal, tom, and a cowbell no voice plays,
// with a seven-note chord: rhythm mode leaves six melodic voices.
std::vector<uint8_t> drum_file() {
  Track melody, drums;
  for (uint8_t k = 0; k < 7; ++k) melody.note(0, 0, uint8_t(60 + k), 2);
  // Channel index 9 is the MIDI percussion channel. These six strokes and the three below make the
  // nine drum notes that the melodic mode test counts as dropped.
  for (uint8_t key : {36, 38, 42, 49, 45, 56}) drums.note(1, 9, key);
  drums.note(3, 9, 46, 4);  // an open hi-hat, closed by the next stroke
  drums.note(5, 9, 42);
  drums.note(5, 9, 44);  // a second stroke of the hi-hat at one tick
  return midi_fixture::file({melody, drums});
}

TEST(MidiImport, DrumsGoToTheRhythmVoices) {
  const Imported r = import(drum_file());
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_TRUE(r.report.rhythm);
  EXPECT_TRUE(r.score.rhythm_mode());
  // Voice 5 is the last melodic one in rhythm mode and takes the chord's sixth key, 65. Key 66
  // finds no voice and is one of the two counted next.
  EXPECT_EQ(notes_of(r.score, 5), "0:65/2");
  EXPECT_EQ(r.report.no_voice.count, 2u) << "the seventh note of the chord, the second stroke";
  EXPECT_EQ(notes_of(r.score, 6), "1:36/1");  // the bass drum at its note
  // Snare, cymbal and hi-hat are written at note 60 whatever their key was (38, 49, 42); the bass
  // drum and tom-tom keep 36 and 45.
  EXPECT_EQ(notes_of(r.score, 7), "1:60/1");
  EXPECT_EQ(notes_of(r.score, 8), "1:45/1");  // the tom-tom at its note
  EXPECT_EQ(notes_of(r.score, 9), "1:60/1");
  // The open hi-hat starts at 3 and was written 4 long, but the stroke at 5 cuts it to 5 - 3 = 2.
  // The two strokes at 5 leave a single note.
  EXPECT_EQ(notes_of(r.score, 10), "1:60/1 3:60/2 5:60/1");
  EXPECT_EQ(instruments_of(r.score, 6), "1:BDRUM");
  EXPECT_EQ(instruments_of(r.score, 10), "1:HIHAT");
  EXPECT_EQ(r.report.no_drum.count, 1u) << "the cowbell";
  expect_converts(r.score);
}

TEST(MidiImport, MelodicModeDropsTheDrumsAndSaysSo) {
  ImportOptions melodic;
  melodic.melodic = true;
  const Imported r = import(drum_file(), melodic);
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_FALSE(r.score.rhythm_mode());
  // Without rhythm mode there are nine melodic voices, so the chord's seventh key, 66, now has
  // voice 6 and `no_voice` stays at zero.
  EXPECT_EQ(notes_of(r.score, 6), "0:66/2");
  EXPECT_EQ(r.report.drums_dropped.count, 9u);
  EXPECT_EQ(r.report.drums_dropped.first_tick, 1);
  EXPECT_EQ(r.report.no_voice.count, 0u);
  EXPECT_NE(r.report.text().find("dropped in melodic mode"), std::string::npos);
  expect_converts(r.score);
}

TEST(MidiImport, OverlappingNotesOfOneKeyTakeTwoVoices) {
  Track t;
  // With 120 MIDI ticks to a sixteenth, the keys go down at 0 and 2 and up at 4 and 8. A key-off
  // ends the oldest sounding note of its key, giving lengths 4 - 0 = 4 and 8 - 2 = 6; ending the
  // newest first would give 8 and 2.
  t.event(0, {0x90, 60, 100});
  t.event(240, {0x90, 60, 100});  // again before the first ends
  t.event(480, {0x80, 60, 0});    // ends the first
  t.event(960, {0x80, 60, 0});
  t.note(8, 0, 62);  // free voice 0 again, the one free the longest
  const Imported r = import(midi_fixture::file({t}));
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_EQ(notes_of(r.score, 0), "0:60/4 8:62/1");
  EXPECT_EQ(notes_of(r.score, 1), "2:60/6");
}

TEST(MidiImport, RealTimeFollowsTheTempoChanges) {
  Track t;
  t.tempo(0, 500000);
  t.note(0, 0, 60);
  t.tempo(480, 1000000);  // the second quarter lasts a second
  t.note(8, 0, 62);       // 1.5 s in
  const std::vector<uint8_t> bytes = midi_fixture::file({t});
  const Imported sixteenths = import(bytes);
  ASSERT_TRUE(sixteenths.ok) << sixteenths.why;
  // By default a score tick is one sixteenth whatever the tempo, so the slower second quarter does
  // not move key 62 from 8.
  EXPECT_EQ(notes_of(sixteenths.score, 0), "0:60/1 8:62/1");
  ImportOptions real;
  // In real time start and end are rounded separately to ticks of 0.16478 s. Key 62 runs from 1.5
  // s to 1.75 s, which is 9.10 to 10.62, so it goes from 9 to 11 and is 2 long.
  real.real_time = true;
  const Imported timed = import(bytes, real);
  ASSERT_TRUE(timed.ok) << timed.why;
  // 0.125 s is 0.76 ticks, 1.5 s is 9.1 and its 0.25 s 1.5 more.
  EXPECT_EQ(notes_of(timed.score, 0), "0:60/1 9:62/2");
}

TEST(MidiImport, FormatZeroAndOneGiveTheSameScore) {
  Track one, bass, both;
  one.note(0, 0, 72, 2);
  bass.note(0, 1, 48, 4);
  one.note(2, 0, 74, 2);
  both.event(0, {0x90, 72, 100});
  both.event(0, {0x91, 48, 100});
  // The key-off comes before the key-on of the same tick, and the fixture's stable sort keeps that
  // order. Voice 0 is therefore free again when 74 starts, as it is in the split file.
  both.event(240, {0x80, 72, 0});
  both.event(240, {0x90, 74, 100});
  both.event(480, {0x80, 74, 0});
  both.event(480, {0x81, 48, 0});
  const Imported split = import(midi_fixture::file({one, bass}, 1));
  const Imported merged = import(midi_fixture::file({both}, 0));
  ASSERT_TRUE(split.ok && merged.ok) << split.why << merged.why;
  // Comparing the serialized scores covers everything that is written, not just the notes of one
  // voice.
  EXPECT_EQ(scoremodel::write_score(split.score), scoremodel::write_score(merged.score));
  EXPECT_EQ(notes_of(merged.score, 0), "0:72/2 2:74/2");
}

TEST(MidiImport, NotesOutsideTheRangeOrPastTheLongestVoiceAreCounted) {
  Track t;
  // The four keys sit on both sides of each limit: 11 and 108 are refused, 12 and 107 are placed,
  // so the accepted range is 12 to 107 inclusive.
  t.note(0, 0, 11);
  t.note(1, 0, 108);
  t.note(2, 0, 12);
  t.note(3, 0, 107);
  // The start, 32767, is the largest signed 16-bit value, so the end at 32768 no longer fits in
  // one.
  t.note(32767, 0, 60);
  const Imported r = import(midi_fixture::file({t}));
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_EQ(r.report.out_of_range.count, 2u);
  EXPECT_EQ(r.report.out_of_range.first_tick, 0);
  EXPECT_EQ(r.report.too_late.count, 1u);
  EXPECT_EQ(r.report.too_late.first_tick, 32767);
  EXPECT_EQ(r.report.notes, 2u);
}

TEST(MidiImport, ProgramsTakeTheirInstrumentsByTheMap) {
  Track t;
  // The program change must be added before the note of the same tick, since events at one time
  // keep the order given. Channel 0 gets no program change and plays as program 0, the piano.
  t.event(0, {0xC1, 33});  // a bass program on channel 2
  t.note(0, 1, 40, 2);
  t.note(0, 0, 64, 2);
  t.event(240, {0xC1, 70});
  t.note(2, 1, 41, 2);
  const std::vector<uint8_t> bytes = midi_fixture::file({t});
  const Imported defaults = import(bytes);
  ASSERT_TRUE(defaults.ok) << defaults.why;
  EXPECT_EQ(instruments_of(defaults.score, 0), "0:BASS");
  EXPECT_EQ(instruments_of(defaults.score, 1), "0:PIANO");
  // A voice that never played is free the longest.
  EXPECT_EQ(instruments_of(defaults.score, 2), "2:FLUTE");

  // The map file overrides only the programs it lists: 0-7 and 33 change, while 70 keeps its
  // default FLUTE. Names keep the case they were written in, and `#` starts a comment even after
  // an entry.
  ImportOptions mapped;
  std::string why;
  ASSERT_TRUE(
      midiimport::read_map("# ours\n0-7 STRINGS\n33 piano  # a comment\n", &mapped.map, &why))
      << why;
  const Imported r = import(bytes, mapped);
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_EQ(instruments_of(r.score, 0), "0:piano");
  EXPECT_EQ(instruments_of(r.score, 1), "0:STRINGS");
  EXPECT_EQ(instruments_of(r.score, 2), "2:FLUTE");
}

TEST(MidiImport, AnInstrumentTheBankLacksStopsTheImport) {
  Track t;
  t.note(0, 0, 60);
  ImportOptions options;
  std::string why;
  // Reading the map succeeds because no bank is involved yet; the name is looked up when the
  // import runs. Program 0 is the one used by a channel without a program change, so the single
  // note needs ORGAN.
  ASSERT_TRUE(midiimport::read_map("0 ORGAN\n", &options.map, &why)) << why;
  const std::vector<uint8_t> bank_bytes = rolwriter::write_bank(examples::example_bank());
  scoremodel::Bank bank;
  ASSERT_TRUE(bank.read(bank_bytes.data(), bank_bytes.size(), &why));
  // The options hold only a pointer, so `bank` has to outlive the import call.
  options.bank = &bank;
  const Imported r = import(midi_fixture::file({t}), options);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.why.find("ORGAN"), std::string::npos) << r.why;
}

TEST(MidiImport, MapFileErrorsNameTheirLine) {
  // In order: a program above 127, a reversed range, an unknown drum name, a name of nine
  // characters, a missing name, one word too many, and a program that is not a number.
  const char* const bad[] = {"200 PIANO", "3-1 PIANO", "drum gong PIANO", "0 NINECHARS",
                             "0",         "0 A B",     "x PIANO"};
  for (const char* text : bad) {
    midiimport::ProgramMap map = midiimport::default_map();
    std::string why;
    EXPECT_FALSE(midiimport::read_map(std::string("# first\n") + text, &map, &why)) << text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The comment line put before each bad entry shows that such lines count in the numbering.
    EXPECT_EQ(why.rfind("line 2: ", 0), 0u) << why;
    // Several bad entries name program 0, so an entry applied before its error was found would
    // show up here.
    EXPECT_EQ(map.programs[0], "PIANO") << "a bad map changes nothing";
  }
}

}  // namespace
